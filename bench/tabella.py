#!/usr/bin/env python3
"""Prints the table of figures from the benchmark runs of scripts/bench.

  tabella.py CALCOLO.json FRAME.json AVVIO.txt

Every figure is the median over the repetitions, with the fastest and the
slowest beside it. A ratio is taken repetition by repetition between things
measured in turn within the same repetition (or, for the first frames,
started in turn within the same round), and given as the median of those
ratios with their range.
"""
import json
import statistics
import sys


def ripetizioni(percorso):
    """(run_name, measure) -> microseconds by repetition, where measure is
    "time" for the benchmark's own real time or the name of a counter."""
    with open(percorso) as f:
        dati = json.load(f)
    scala = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    tempi = {}
    for b in dati["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        i = b.get("repetition_index", 0)
        nome = b["run_name"].removesuffix("/real_time")
        tempi.setdefault((nome, "time"), {})[i] = (
            b["real_time"] * scala[b["time_unit"]])
        for chiave, valore in b.items():
            if chiave.endswith("_us"):
                tempi.setdefault((nome, chiave), {})[i] = valore
    return dati["context"], {k: [v[i] for i in sorted(v)]
                             for k, v in tempi.items()}


def avvii(percorso):
    """program -> milliseconds of every round, converted to microseconds."""
    tempi = {}
    with open(percorso) as f:
        for riga in f:
            nome, *valori = riga.split()
            tempi[nome] = [1e3 * float(v) for v in valori]
    return tempi


def processore():
    try:
        with open("/proc/cpuinfo") as f:
            for riga in f:
                if riga.startswith("model name"):
                    return riga.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


def cifra(us):
    if us >= 1e3:
        return f"{us / 1e3:.2f} ms"
    return f"{us:.1f} µs"


def tre(v):
    return f"{cifra(statistics.median(v))} ({cifra(min(v))} – {cifra(max(v))})"


def rapporto(a, b):
    r = [x / y for x, y in zip(a, b)]
    return statistics.median(r), min(r), max(r)


righe = []


def riga(misura, valori, numeratore=None, denominatore=None, nome="",
         soglia=None, limite=None):
    """A figure (valori), with an absolute limit or none; or a ratio of
    numeratore to denominatore, with a bound on it or none."""
    if valori is not None:
        confronto = ""
        esito = ""
        if limite is not None:
            med = statistics.median(valori)
            esito = f"≤ {cifra(limite)}: " + ("met" if med <= limite else "MISSED")
        righe.append((misura, tre(valori), confronto, esito))
        return
    med, lo, hi = rapporto(numeratore, denominatore)
    confronto = f"{med:.3f} × {nome} ({lo:.3f} – {hi:.3f})"
    esito = "for reference" if soglia is None else (
        f"≤ {soglia} ×: " + ("met" if med <= soglia else "MISSED"))
    righe.append((misura, "", confronto, esito))


def main():
    contesto_c, calcolo = ripetizioni(sys.argv[1])
    contesto_f, frame = ripetizioni(sys.argv[2])
    avvio = avvii(sys.argv[3])

    c = lambda n, m="time": calcolo[(f"BM_{n}", m)]
    f = lambda n, m="time": frame[(f"BM_{n}", m)]

    programma = c("ApplicaTrasformazioni", "program_us")
    riferimento = c("ApplicaTrasformazioni", "reference_us")
    riga("ApplicaTrasformazioni after a turn", programma)
    riga("reference loop, contiguous doubles", riferimento)
    riga("ApplicaTrasformazioni / reference", None, programma, riferimento,
         "reference", 1.25)
    riga("recolouring, every face of the four slots", c("Ricolorazione"),
         limite=50.0)
    riga("a key with no command (recolouring and redisplay request)",
         f("Tasto_senza_comando"), limite=50.0)
    riga("inizializza_poliedro", c("Dichiarazione"), limite=1000.0)

    for modo in ("default", "edges", "transparency"):
        d, r, b, v = (f(f"Frame/{modo}", f"{k}_us")
                      for k in ("display", "replay", "batch", "clear"))
        riga(f"display, {modo}", d)
        riga(f"replay of its GL calls, {modo}", r)
        riga(f"one GL_TRIANGLES batch, {modo}", b)
        riga(f"clear-only frame, {modo}", v)
        riga(f"display / replay, {modo}", None, d, r, "replay", 1.05)
        riga(f"display / batch, {modo}", None, d, b, "batch")
        riga(f"display / clear-only, {modo}", None, d, v, "clear-only")

    riga("first frame: curvalia", avvio["curvalia"])
    riga("first frame: minimal GLUT program, one batch", avvio["minimo"])
    riga("first frame: window and clear only", avvio["vuoto"])
    riga("curvalia / minimal program", None, avvio["curvalia"],
         avvio["minimo"], "minimal", 1.05)
    riga("curvalia / window and clear only", None, avvio["curvalia"],
         avvio["vuoto"], "clear-only")

    print(f"surface: {contesto_c.get('surface')}")
    print(f"machine: {processore()}, {contesto_c.get('num_cpus')} CPUs at "
          f"{contesto_c.get('mhz_per_cpu')} MHz, "
          "load average "
          + " ".join(f"{x:.1f}" for x in contesto_c.get("load_avg", [])))
    print(f"GL: {contesto_f.get('gl_renderer')}, {contesto_f.get('gl_version')}")
    print(f"repetitions: {len(programma)} of each benchmark, "
          f"{len(avvio['curvalia'])} starts of each program")
    print()
    print("| measure | median (min – max) | ratio, median of rounds (min – max) "
          "| target |")
    print("|---|---|---|---|")
    for r in righe:
        print("| " + " | ".join(r) + " |")


main()
