#!/usr/bin/env python3
"""Writes a mission source of about LINES lines for the end-to-end benchmark:
game-function declarations, then functions with parameters, locals, for and
while loops, ifs, calls of the previous function and of game functions, and
two global variables each, then the Main function.

With --pascal it writes a Free Pascal program of the same shape and about the
same number of lines instead, to time a native compiler on the same work.

Usage: gen_mission.py LINES OUTPUT [--pascal]"""
import sys

FUNCTION = """var
  g{n}a = {n}, g{n}b;

function F{n}(a, b);
var
  i, j, acc = 0;
begin
  acc := a + b * 3 - {n};
  for i := 1 to 10 do
  begin
    if (acc > 100) then
      acc := acc - g{n}a
    else
    begin
      acc := acc + i * 2;
      inc(g{n}b);
    end;
  end;
  j := 0;
  while (j < b) do
  begin
    j := j + 1;
    dec(acc, j);
  end;
  until (acc < 5) do
    acc := acc / 2;
  if (not acc = 0) then PlaySound(acc, $10);
  result := acc + {call};
end;

"""

PASCAL_FUNCTION = """var
  g{n}a: longint = {n}; g{n}b: longint;

function F{n}(a, b: longint): longint;
var
  i, j, acc: longint;
begin
  acc := a + b * 3 - {n};
  for i := 1 to 10 do
  begin
    if (acc > 100) then
      acc := acc - g{n}a
    else
    begin
      acc := acc + i * 2;
      inc(g{n}b);
    end;
  end;
  j := 0;
  while (j < b) do
  begin
    j := j + 1;
    dec(acc, j);
  end;
  while not (acc < 5) do
    acc := acc div 2;
  if not (acc = 0) then PlaySound(acc, $10);
  F{n} := acc + {call};
end;

"""


def write_pascal(lines, out):
    head = "program bench;\n\n// Generated for the end-to-end benchmark.\n\n" \
           "procedure PlaySound(id, volume: longint);\nbegin\nend;\n\n" \
           "function GetTime: longint;\nbegin\n  GetTime := 0;\nend;\n\n"
    tail = "begin\n  g0a := F{last}(GetTime, 2);\nend.\n"
    per_function = PASCAL_FUNCTION.count("\n")
    count = max(1, (lines - head.count("\n") - tail.count("\n")) // per_function)
    with open(out, "w", newline="\r\n") as f:
        f.write(head)
        for n in range(count):
            call = "GetTime" if n == 0 else f"F{n - 1}(j, i)"
            f.write(PASCAL_FUNCTION.format(n=n, call=call))
        f.write(tail.format(last=count - 1))


def main():
    lines, out = int(sys.argv[1]), sys.argv[2]
    if "--pascal" in sys.argv:
        write_pascal(lines, out)
        return
    head = "mission bench;\n\n// Generated for the end-to-end benchmark.\n\n" \
           "function PlaySound(id, volume); wcp;\nfunction GetTime; wcp;\n\n"
    tail = "function Main;\nbegin\n  g0a := F{last}(GetTime, 2);\nend;\n"
    per_function = FUNCTION.count("\n")
    count = max(1, (lines - head.count("\n") - tail.count("\n")) // per_function)
    with open(out, "w", newline="\r\n") as f:
        f.write(head)
        for n in range(count):
            call = "GetTime" if n == 0 else f"F{n - 1}(j, i)"
            f.write(FUNCTION.format(n=n, call=call))
        f.write(tail.format(last=count - 1))


main()
