(mission features;

#INCLUDE inc, std;
#STRINGS lang;
#NAME: 7;
#SECTOR: "space.sec";
#BACKGROUND: %101;
#SETKILLBOARD(3, 4);
#SETROOMS("a.rom", "b.rom");
#GFPROC: "GameFlow";
#MAINPROC: "Main";
#HINT("building features");
#DEFINE DEBUG
#IFDEF debug
const LEVEL = 2;
#ELSE
const LEVEL = 1;
#ENDIF
#FOO 1 2;

const
  SPEED = $10, TITLE = lang["alpha"], PART = lang["gam*"], NEG = -5;

var
  counter = 0, flag, big = 2147483647;

external
  ext1, ext2;

function PlaySound(id, volume); wcp;
function GetTime; wcp;
function Later(x); forward;

function Loop(n);
var
  i, static total, acc = 1;
begin
  for i := 1 to n do
  begin
    acc := acc * 2 + i / 3 - (i and 1) or 4 xor 5;
    if (acc > 100) then break;;
    #IFNDEF RELEASE
    inc(total, acc);
    #ENDIF
  end;
  while (not acc = 0) do dec(acc);
  until (acc <> 3) do
  begin
    acc := -acc;
    break;
  end;
  if (i < n) then
    counter := counter + 1
  else
  begin
    flag := ext1 + SPEED;
  end;
  result := acc;
end;

function Later(x);
begin
  PlaySound(x, GetTime);
  PlaySound(@Loop, TITLE);
  result := Loop(x) + Helper(x, LIMIT) + PART;
end;

function Main;
begin
  ;;
  counter := Later(NEG);
  inc(counter);
  dec(flag, 2);
end;
