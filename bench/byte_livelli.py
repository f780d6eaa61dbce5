#!/usr/bin/env python3
"""Reads a reader's record stream on standard input and prints the bytes
of the surface as drawn that it carries: the payloads of its whole surface
and of its coarser level, heads included, which are what the viewer keeps
and draws from, in the form misura_avvio prints its figures.

  curvalia-lettore -- FILE <FILE | byte_livelli.py NAME
"""
import struct
import sys

TIPI = {ord("W"): "byte_intera", ord("C"): "byte_grossolana"}


def main():
    nome = sys.argv[1]
    flusso = sys.stdin.buffer
    byte = {chiave: 0 for chiave in TIPI.values()}
    while len(testa := flusso.read(5)) == 5:
        (lunghezza,) = struct.unpack("<I", testa[1:])
        if testa[0] in TIPI:
            byte[TIPI[testa[0]]] += lunghezza
        while lunghezza > 0:
            letti = len(flusso.read(min(lunghezza, 1 << 20)))
            if letti == 0:
                sys.exit("byte_livelli: the stream ends inside a record")
            lunghezza -= letti
    if byte["byte_intera"] == 0:
        sys.exit("byte_livelli: the stream carries no whole surface")
    for chiave, valore in byte.items():
        print(f"{nome}/{chiave} {valore}")
    print(f"{nome}/byte_disegnati {sum(byte.values())}")


main()
