#!/usr/bin/env python3
"""Writes the inputs of the end-to-end IFF benchmarks.

  gen_iff.py text BYTES OUTPUT    IFF source text of about BYTES bytes: a const
                                  and a type section, then forms of chunks with
                                  every value type, and script functions.
  gen_iff.py binary BYTES OUTPUT  a binary IFF file of about BYTES bytes: forms
                                  of chunks holding texts, integers, floats and
                                  raw bytes, as the games' files do, and now and
                                  then a chunk too large to print inline."""
import struct
import sys

TEXT_ITEM = """    form "ITEM"
    {{
      chunk "NAME" {{ cstring "item {n}" }}
      chunk "DATA"
      {{
        long[4] {n}, -{n}, $7FFF{h:04X}, limit
        float[4] 1.5, -0.25, {n}.125, half
        double 2.5e-3
        byte[6] 1, 2, 3, 4, 5, {b}
        word 65535 word {w}
        crc32 item{n}
        int {n}
      }}
      chunk $56A0F92F {{ long {n} }}
      chunk "FUNC"
      {{
        WCP_ASM
        {{
          FUNC F{n} 2
          {{
            alloc 3;
            movc v24 {n};
            movv v8 v16;
            addv v8 v8 v17;
            if v8
            {{
              goto "{l:03d}e";
            }}
            else
            {{
              PlaySound v8, $10;
            }}
            label "{l:03d}e";
            push v8;
            call F{n} 1;
            return v8;
          }}
        }}
      }}
    }}
"""


def text(size, out):
    with open(out, "w", newline="\r\n") as f:
        f.write('// Generated for the end-to-end benchmark.\nIFF "bench.bin"\n{\n'
                "  const limit = 1000, half = 0.5\n  type int = long\n  form \"BNCH\"\n  {\n")
        written, n = 0, 0
        while written < size:
            item = TEXT_ITEM.format(n=n, h=n & 0xFFFF, b=n & 0xFF, w=n & 0xFFFF, l=n % 1000)
            f.write(item)
            written += len(item) + item.count("\n")
            n += 1
        f.write("  }\n}\n")


def chunk(cid, data):
    return cid + struct.pack(">I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def form(fid, body):
    return b"FORM" + struct.pack(">I", len(body) + 4) + fid + body


def binary(size, out):
    items, total, n = [], 0, 0
    while total < size:
        body = chunk(b"NAME", b"item %d\0" % n)
        body += chunk(b"DATA", struct.pack("<iiI", n, -n, 0x7FFF0000 | (n & 0xFFFF)) +
                      struct.pack("<fff", 1.5, -0.25, n + 0.125) + b"text\0")
        body += chunk(struct.pack("<I", 0x56A0F92F), struct.pack("<i", n))
        body += chunk(b"RAW_", bytes((n + i) & 0xFF for i in range(61)))
        if n % 2000 == 0:
            body += chunk(b"BIG_", bytes(i & 0xFF for i in range(4096)))
        item = form(b"ITEM", body)
        items.append(item)
        total += len(item)
        n += 1
    with open(out, "wb") as f:
        f.write(form(b"BNCH", b"".join(items)))


{"text": text, "binary": binary}[sys.argv[1]](int(sys.argv[2]), sys.argv[3])
