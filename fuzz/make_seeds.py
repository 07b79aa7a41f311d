#!/usr/bin/env python3
"""Writes the binary seed files of the fuzz corpus: small IFF files of the
shapes the reader, the string list and the decoder meet (language files,
nested forms, the games' ship, table, layout, mesh, bullet and missile files,
a large chunk, files cut short). Run from anywhere; the texts of the corpus
are kept as written."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def le(*v):
    return b"".join(struct.pack("<i" if x < 0 else "<I", x) for x in v)


def f32(*v):
    return b"".join(struct.pack("<f", x) for x in v)


def z(s):
    return s.encode() + b"\0"


def chunk(cid, data):
    cid = cid.encode() if isinstance(cid, str) else cid
    return cid + struct.pack(">I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def form(fid, *parts):
    body = b"".join(parts)
    return b"FORM" + struct.pack(">I", len(body) + 4) + fid.encode() + body


def lang(strings, text1="ENGLISH", text2="Vexmar"):
    info = z(text1) + (b"\0" if len(text1) % 2 == 0 else b"") + le(1, 2) + z(text2) + \
        (b"\0" if len(text2) % 2 == 0 else b"") + le(3, len(strings))
    return form("DATA", form("LANG", chunk("INFO", info), chunk("TEXT", b"".join(z(s) for s in strings))))


SEEDS = {
    "lang.eng": lang(["Alpha", "  Beta  ", "", "Gamma wing", "Nav 1"]),
    "lang_odd.eng": lang(["abc"], "EN", "x"),
    "nested.iff": form("MISN", chunk("VERS", le(3)), chunk("ODD1", b"\1\2\3"),
                       form("INNR", chunk(le(0x56A0F92F), le(7, 8)), chunk("EMPT", b"")),
                       chunk("NAME", z("mission one"))),
    "ship.iff": form("SHIP", chunk("BASE", z("fighter")), chunk("PHYS", f32(12.5)), chunk("HITP", f32(300)),
                     form("PSYS"), form("ENGN", chunk("POWR", f32(1, 2, 3, 400, 300, 100)),
                                        chunk("DATA", f32(5, 800, 20, 1.5, 60, 60, 60, 2))),
                     form("FSHD", chunk("POWR", f32(1, 2, 3, 4, 5, 6)), chunk("DATA", f32(100, 90, 0)),
                          chunk("MESH", z("shield") + f32(1))),
                     form("ARMR", chunk("DATA", f32(10, 20, 30, 40))),
                     form("GUNS", chunk("POWR", f32(1, 2, 3, 4, 5, 6)), chunk("GUN_", le(4, 100) + z("hp_gun1"))),
                     form("MISS", chunk("LNCH", z("hp_mis"))),
                     form("CONS", chunk("CONE", z("cone") + f32(1, 2, 3))),
                     form("GTUR", chunk("DATA", z("hp_tur") + z("turret") + z("wreck") + f32(50)))),
    "time.iff": form("TIME", chunk("TIME", le(1, 2, 3, 4, 5, 6, 7, 8))),
    "layout.iff": form("LOUT", chunk("LIST", le(1, 0) + z("bar.iff") + z("music") + le(12, 0) + le(-1))),
    "mesh.iff": form("TREE", chunk("VERT", f32(1, 2, 3, 4, 5, 6)), chunk("VTNM", f32(0, 1, 0)),
                     chunk("NORM", f32(0, 0, 1)), chunk("FVRT", le(0, 1) + f32(0.5, 0.25)),
                     chunk("FACE", le(0) + f32(1) + le(2, 0, 3, 0, 0x12345678)), chunk("RADI", f32(9.5)),
                     chunk("HARD", f32(*range(12)) + z("hp")), chunk("STRU", z("abc") + b"\0" + f32(*range(6)))),
    "bullet.iff": form("BULL", chunk("DATA", le(1, 2, 3) + f32(100, 2000, 0.5, 10, 20, 0.25) + le(0))),
    "missile.iff": form("MISS", chunk("DATA", le(1, 2, 3) + f32(*range(10)) + le(1, 2, 3, 4) + f32(1, 0.5, 30) +
                                      le(0, 0) + f32(1) + le(0))),
    "large.iff": form("BIGF", chunk("DATA", bytes(range(256)) * 8), chunk("TAIL", z("end"))),
    "guess.iff": form("GUES", chunk("MIXD", le(5, -3) + f32(3.25, 1e9) + z("text here") + le(0x7FFFFFFF) + b"\xff\xfe")),
    "cut_chunk.iff": form("CUTS", chunk("AAAA", le(1)))[:-6],
    "cut_form.iff": b"FORM\0\0\0\x20AB",
    "trailing.iff": form("TRAL", chunk("ONE_", le(1))) + b"junk\0\0",
    "two_roots.iff": form("AAAA", chunk("X___", b"")) + form("BBBB", chunk("Y___", b"y")),
}

TARGETS = {
    "iff_reader": ["lang.eng", "nested.iff", "ship.iff", "large.iff", "cut_chunk.iff", "cut_form.iff",
                   "trailing.iff", "two_roots.iff"],
    "iff_strings": ["lang.eng", "lang_odd.eng", "nested.iff", "cut_chunk.iff"],
    # The decoder's first byte picks the mode; each seed goes in twice.
    "decoder": list(SEEDS),
}

for target, names in TARGETS.items():
    out = os.path.join(HERE, "corpus", target)
    os.makedirs(out, exist_ok=True)
    for name in names:
        if target == "decoder":
            for mode, suffix in ((0x04, "normal"), (0x05, "exact")):
                with open(os.path.join(out, f"{name}.{suffix}"), "wb") as f:
                    f.write(bytes([mode]) + SEEDS[name])
        else:
            with open(os.path.join(out, name), "wb") as f:
                f.write(SEEDS[name])
