#!/usr/bin/env python3
"""Prints the table of figures from the benchmark runs of scripts/bench.

  tabella.py CALCOLO.json FRAME.json AVVIO.txt AVVIO_FILE.txt LIVELLI.txt \
      [IMMAGINI.txt MINIATURE.txt [FORMATI.txt FORMATI_RIPOSO.txt]]

LIVELLI.txt, from byte_livelli.py, gives the bytes of the surface as
drawn that the reader sends of the 10M-triangle file.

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
        # The name without the settings that the benchmark gives itself.
        nome = "/".join(
            parte for parte in b["run_name"].split("/")
            if parte != "real_time"
            and not parte.startswith(("min_time:", "iterations:")))
        tempi.setdefault((nome, "time"), {})[i] = (
            b["real_time"] * scala[b["time_unit"]])
        for chiave, valore in b.items():
            if chiave.endswith("_us"):
                tempi.setdefault((nome, chiave), {})[i] = valore
    return dati["context"], {k: [v[i] for i in sorted(v)]
                             for k, v in tempi.items()}


def avvii(percorso):
    """program -> milliseconds of every round, converted to microseconds;
    program/figure -> what the program reported beside its time, as it
    reported it (peak memory in kB, the steps' milliseconds)."""
    tempi = {}
    with open(percorso) as f:
        for riga in f:
            nome, *valori = riga.split()
            scala = 1.0 if "/" in nome else 1e3
            tempi[nome] = [scala * float(v) for v in valori]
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


def memoria(kb):
    return f"{kb / 1024:.1f} MiB"


def tre(v, forma=cifra):
    return f"{forma(statistics.median(v))} ({forma(min(v))} – {forma(max(v))})"


def rapporto(a, b):
    r = [x / y for x, y in zip(a, b)]
    return statistics.median(r), min(r), max(r)


righe = []

FORMATI = (("ply", "binary PLY"), ("ply_ascii", "ASCII PLY"),
           ("off", "ASCII OFF"), ("stl", "binary STL"),
           ("stl_ascii", "ASCII STL"), ("obj", "OBJ"))

# What each format's parse does beyond reading its numbers, and its bound
# against a plain read: a text file's numbers cost more to read than a
# binary one's. The weld that every format but STL gets afterwards, in
# the reader's next stage, is not part of the parse.
PARSE = {
    "ply": ("points and faces into the reader's mesh, one thread", 3),
    "ply_ascii": ("the same, from text in blocks of lines on threads", 6),
    "off": ("points and faces from text in blocks of lines on threads", 6),
    "stl": ("facets in blocks on threads, their corners welded into shared "
            "points as they are read, the facets' normals checked against "
            "their faces", 3),
    "stl_ascii": ("the same, the text cut at facets' ends", 6),
    "obj": ("points, normals and faces in blocks on threads, a point named "
            "with two normals made two", 6),
}


def conteggio(n):
    return f"{n:,.0f}".replace(",", " ")


def riga(misura, valori, numeratore=None, denominatore=None, nome="",
         soglia=None, limite=None, forma=cifra, entro=None, ogni=False):
    """A figure (valori, shown by forma), with an absolute limit or none;
    or a ratio of numeratore to denominatore, with a bound on it (soglia),
    a band about 1 that it must stay within (entro), or neither. With
    ogni, the bound holds for every repetition: it is judged on the
    largest ratio, not the median."""
    if valori is not None:
        confronto = ""
        esito = ""
        if limite is not None:
            med = statistics.median(valori)
            esito = f"≤ {cifra(limite)}: " + ("met" if med <= limite else "MISSED")
        righe.append((misura, tre(valori, forma), confronto, esito))
        return
    med, lo, hi = rapporto(numeratore, denominatore)
    confronto = f"{med:.3f} × {nome} ({lo:.3f} – {hi:.3f})"
    if entro is not None:
        esito = f"within {entro:.0%} of 1: " + (
            "met" if abs(med - 1.0) <= entro else "MISSED")
    elif soglia is not None and ogni:
        esito = f"every one ≤ {soglia} ×: " + (
            "met" if hi <= soglia else "MISSED")
    elif soglia is not None:
        esito = f"≤ {soglia} ×: " + ("met" if med <= soglia else "MISSED")
    else:
        esito = "for reference"
    righe.append((misura, "", confronto, esito))


def mostra_file(a, nome):
    """The first frame of program nome that shows its files, proxy or
    whole: the first that draws more than the window's first one, which
    came anticipo_ms before the frame timed, the first with every file
    drawn as it will stay."""
    return [t - 1e3 * x for t, x in zip(a[nome], a[f"{nome}/anticipo_ms"])]


def con_file(a):
    """The rows of the start-ups with files, all taken in one run."""
    ms = lambda v: [x * 1e3 for x in v]  # steps' milliseconds to µs
    riga("first frame: curvalia, no file", a["senza_file"])
    riga("first frame: curvalia, cube (6 quads)", a["cubo"])
    riga("f3d, cube, offscreen to its exit", a["f3d_cubo"])
    riga("curvalia / f3d, cube", None, a["cubo"], a["f3d_cubo"], "f3d")
    mostra = mostra_file(a, "toro_1")
    riga("first frame that shows the 1M-triangle binary PLY, proxy or whole",
         mostra)
    riga("first frame: curvalia, 1M-triangle binary PLY, every triangle "
         "drawn", a["toro_1"])
    riga("  triangles drawn from arrays in that frame, faces and shadows",
         a["toro_1/triangoli_array"], forma=conteggio)
    riga("f3d, 1M-triangle binary PLY, offscreen to its exit", a["f3d_toro"])
    riga("curvalia / f3d, 1M triangles, first frame that shows the file",
         None, mostra, a["f3d_toro"], "f3d", 0.2)
    riga("curvalia / f3d, 1M triangles, every triangle drawn", None,
         a["toro_1"], a["f3d_toro"], "f3d", 0.5)
    for chiave, formato in FORMATI:
        n = f"lettura_{chiave}"
        cosa, soglia = PARSE[chiave]
        riga(f"the reader's own parse of the 1M-triangle {formato} ({cosa})",
             a[n])
        riga("  a plain read of the same file, from the page cache",
             ms(a[f"{n}/copia"]))
        riga(f"parse / plain read, {formato}", None, a[n],
             ms(a[f"{n}/copia"]), "plain read", soglia)
    riga("first frame: curvalia, the same torus as ASCII OFF", a["toro_off"])
    riga("first frame: curvalia, the same torus as ASCII PLY",
         a["toro_ply_ascii"])
    riga("ASCII OFF / binary PLY", None, a["toro_off"], a["toro_1"],
         "binary PLY")
    riga("ASCII PLY / binary PLY", None, a["toro_ply_ascii"], a["toro_1"],
         "binary PLY")
    riga("library steps alone, 1M triangles", a["librerie"])
    for passo, nome in (("lettura", "Assimp's read"),
                        ("saldatura", "weld (meshopt_generateVertexRemap)"),
                        ("grossolana", "sloppy simplification"),
                        ("quadrica", "quadric simplification")):
        riga(f"  of which {nome}", ms(a[f"librerie/{passo}"]))
    riga("curvalia / library steps, 1M triangles", None, a["toro_1"],
         a["librerie"], "library steps", 1.3)
    singoli = [a[f"toro_{k}"] for k in (1, 2, 3)]
    piu_lento = [max(t) for t in zip(*singoli)]
    riga("first frame: curvalia, the 1M-triangle files one by one, slowest",
         piu_lento)
    riga("first frame: curvalia, three 1M-triangle files", a["tre_tori"])
    riga("three files / slowest single one", None, a["tre_tori"], piu_lento,
         "slowest single", 1.3)
    # Three cubes: three readers and their streams, next to nothing to hold
    # or draw. The full store: the same counts declared with no reader.
    # Before the loop: the window open and the store declared.
    for quando, chiave in (("", "picco_kb"),
                           (" before the first frame", "picco_prima_kb")):
        senza, cubi, tori, pieno = (
            a[f"{n}/{chiave}"]
            for n in ("senza_file", "tre_cubi", "tre_tori", "pieno"))
        riga(f"peak memory of the viewer{quando}, no file", senza,
             forma=memoria)
        riga(f"peak memory of the viewer{quando}, three cubes", cubi,
             forma=memoria)
        riga(f"peak memory of the viewer{quando}, three 1M-triangle files",
             tori, forma=memoria)
        riga(f"peak memory{quando}, the same store full, no reader", pieno,
             forma=memoria)
        riga(f"peak memory{quando}, three files / no file", None, tori, senza,
             "no file", entro=None if quando else 0.05)
        riga(f"peak memory{quando}, three cubes / no file", None, cubi, senza,
             "no file")
        riga(f"peak memory{quando}, three files / full store, no reader",
             None, tori, pieno, "full store")


def immagini(a, m):
    """The rows of the pictures without a window."""
    riga("--output of the 1M-triangle binary PLY, to its exit",
         a["uscita_toro"])
    riga("f3d --output of the same file, same size, to its exit",
         a["f3d_uscita_toro"])
    riga("curvalia --output / f3d --output, 1M triangles", None,
         a["uscita_toro"], a["f3d_uscita_toro"], "f3d", 0.25)
    riga("50 thumbnails, one process each: curvalia --thumbnail 256",
         m["miniature"])
    riga("50 thumbnails, one process each: f3d's, 256 pixels",
         m["f3d_miniature"])
    riga("curvalia's thumbnails / f3d's", None, m["miniature"],
         m["f3d_miniature"], "f3d", 0.25)


def byte_toro(giri, sezioni):
    """The payload of a torus of giri × sezioni quads as bench/toro_intero.h
    writes it: its head, positions and normals, triangles, three edges a
    triangle."""
    punti, triangoli = giri * sezioni, 2 * giri * sezioni
    return 24 + 24 * punti + 12 * triangoli + 24 * triangoli


def dieci_milioni(a, livelli):
    """The 10M-triangle file: its start, and the viewer's peak against the
    bytes of its surface as drawn and the viewer's peak with no file; the
    same for the viewer given such a surface with no reader."""
    senza = a["senza_file/picco_kb"]
    mostra = mostra_file(a, "toro_10M")
    riga("first frame that shows the 10M-triangle binary PLY, proxy or whole",
         mostra)
    riga("first frame: curvalia, 10M-triangle binary PLY, no longer loading",
         a["toro_10M"])
    riga("  triangles drawn from arrays in that frame, faces and shadows",
         a["toro_10M/triangoli_array"], forma=conteggio)
    f3d = a["f3d_toro_10M"]
    riga("f3d, 10M-triangle binary PLY, offscreen to its exit", f3d)
    riga("curvalia / f3d, 10M triangles, first frame that shows the file",
         None, mostra, f3d, "f3d", 0.2)
    riga("curvalia / f3d, 10M triangles, no longer loading", None,
         a["toro_10M"], f3d, "f3d")
    picco = a["toro_10M/picco_kb"]
    riga("peak memory of the viewer, 10M-triangle file", picco, forma=memoria)
    if "toro_10M/byte_disegnati" in livelli:
        kb = livelli["toro_10M/byte_disegnati"][0] / 1024
        riga("the surface as drawn that its reader sends, whole and coarser",
             [kb], forma=memoria)
        if min(a["toro_10M/triangoli_array"]) >= 2e7:
            riga("peak memory, 10M file / (its surface as drawn + no file)",
                 None, picco, [kb + s for s in senza], "arrays + no file", 1.3)
        else:
            righe.append(("peak memory, 10M file / (its surface as drawn + "
                          "no file)", "", "",
                          "not judged: the file is not drawn whole"))
    # The same surface given to the viewer with no reader: a torus of
    # 5000 × 1000 quads and its coarser level of 250 × 200.
    kb = (byte_toro(5000, 1000) + byte_toro(250, 200)) / 1024
    picco = a["intero_10M/picco_kb"]
    riga("peak memory, the viewer given a 10M-triangle surface, no reader",
         picco, forma=memoria)
    riga("  triangles drawn from arrays in its first frame",
         a["intero_10M/triangoli_array"], forma=conteggio)
    riga("  its surface as drawn, whole and coarser", [kb], forma=memoria)
    riga("peak memory, 10M surface, no reader / (its surface as drawn + no "
         "file)", None, picco, [kb + s for s in senza], "arrays + no file",
         1.3)


def intera(f):
    """A file slot drawn whole, given its surface as a reader would."""
    d, b, v, c = (f("Intera/still_1M", f"{k}_us")
                  for k in ("display", "bare", "buffers", "clear"))
    riga("display, a 1M-triangle surface drawn whole, still", d)
    riga("least program: the same arrays, GL state and glDrawElements calls",
         b)
    riga("  the same, from buffer objects", v)
    riga("clear-only frame, beside them", c)
    riga("display / least program, 1M triangles still", None, d, b,
         "least program", 1.15)
    riga("least program, buffer objects / client memory", None, v, b,
         "client memory")
    g = lambda k: f("Intera/moving", k)
    piccola = g("whole_100k_us")
    riga("a 100k-triangle surface drawn whole, at the turns' poses: median "
         "frame", piccola)
    riga("  its slowest frame", g("whole_100k_max_us"))
    for n in ("1M", "10M"):
        riga(f"a {n}-triangle surface still, drawn whole", g(f"still_{n}_us"))
        riga(f"the {n}-triangle surface turning, coarser level: median frame",
             g(f"moving_{n}_us"))
        riga("  its slowest frame", g(f"moving_{n}_max_us"))
        riga(f"turning {n}, median frame / 100k median", None,
             g(f"moving_{n}_us"), piccola, "100k")
        riga(f"turning {n}, slowest frame / 100k median", None,
             g(f"moving_{n}_max_us"), piccola, "100k", 1.2, ogni=True)
        riga(f"turning {n}, slowest frame / 100k slowest", None,
             g(f"moving_{n}_max_us"), g("whole_100k_max_us"), "100k slowest")


def formati(a, caso):
    """Each home format at 1M triangles, the viewer as it is (its readers
    on plain pages) and with its readers on huge pages, beside f3d on the
    same file; then the two settings set against each other over the six
    formats, round by round."""
    con, senza = [], []
    for chiave, formato in FORMATI:
        n = f"formato_{chiave}"
        f3d = a[f"{n}_f3d"]
        si, pagine = mostra_file(a, n), mostra_file(a, f"{n}_pagine")
        riga(f"{caso}, {formato}: first frame that shows it", si)
        riga(f"{caso}, {formato}: every triangle drawn", a[n])
        riga(f"{caso}, {formato}: f3d, offscreen to its exit", f3d)
        riga(f"{caso}, {formato}: first frame that shows it / f3d", None, si,
             f3d, "f3d", 0.2)
        riga(f"{caso}, {formato}: the same, the readers on huge pages",
             None, pagine, f3d, "f3d", 0.2)
        riga(f"{caso}, {formato}: every triangle drawn / f3d", None, a[n],
             f3d, "f3d")
        con.append(pagine)
        senza.append(si)
    riga(f"{caso}: the six formats' first frames, huge pages / plain pages",
         None, [sum(t) for t in zip(*con)], [sum(t) for t in zip(*senza)],
         "plain")


def main():
    contesto_c, calcolo = ripetizioni(sys.argv[1])
    contesto_f, frame = ripetizioni(sys.argv[2])
    avvio = avvii(sys.argv[3])
    avvio_file = avvii(sys.argv[4])
    livelli = avvii(sys.argv[5]) if len(sys.argv) > 5 else {}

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

    for chiave, modo in (("default", "default"), ("edges", "edges"),
                         ("transparency", "transparency"),
                         ("full", "full store, shadows"),
                         ("full_edges", "full store, shadows and edges")):
        d, r, b, v = (f(f"Frame/{chiave}", f"{k}_us")
                      for k in ("display", "replay", "batch", "clear"))
        riga(f"display, {modo}", d)
        riga(f"replay of its GL calls, {modo}", r)
        riga(f"one GL_TRIANGLES batch, {modo}", b)
        riga(f"clear-only frame, {modo}", v)
        riga(f"display / replay, {modo}", None, d, r, "replay", 1.05)
        riga(f"display / batch, {modo}", None, d, b, "batch")
        riga(f"display / clear-only, {modo}", None, d, v, "clear-only")

    intera(f)

    riga("first frame: curvalia", avvio["curvalia"])
    riga("first frame: minimal GLUT program, one batch", avvio["minimo"])
    riga("first frame: window and clear only", avvio["vuoto"])
    riga("curvalia / minimal program", None, avvio["curvalia"],
         avvio["minimo"], "minimal", 1.05)
    riga("curvalia / window and clear only", None, avvio["curvalia"],
         avvio["vuoto"], "clear-only")
    con_file(avvio_file)
    dieci_milioni(avvio_file, livelli)
    if len(sys.argv) > 7:
        immagini(avvii(sys.argv[6]), avvii(sys.argv[7]))
    if len(sys.argv) > 9:
        formati(avvii(sys.argv[8]), "back to back")
        formati(avvii(sys.argv[9]), "after 10 s idle")

    print(f"surface: {contesto_c.get('surface')}")
    print(f"machine: {processore()}, {contesto_c.get('num_cpus')} CPUs at "
          f"{contesto_c.get('mhz_per_cpu')} MHz, "
          "load average "
          + " ".join(f"{x:.1f}" for x in contesto_c.get("load_avg", [])))
    print(f"GL: {contesto_f.get('gl_renderer')}, {contesto_f.get('gl_version')}")
    print(f"repetitions: {len(programma)} of each benchmark, "
          f"{len(avvio['curvalia'])} starts of each program "
          f"({len(avvio_file['senza_file'])} in the run with files)")
    print()
    print("| measure | median (min – max) | ratio, median of rounds (min – max) "
          "| target |")
    print("|---|---|---|---|")
    for r in righe:
        print("| " + " | ".join(r) + " |")


main()
