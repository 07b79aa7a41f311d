mission demo;

// A small patrol mission: the player flies to a nav point and destroys an
// enemy fighter. Globals become flags, locals live in registers, objects and
// objectives go into the mission's property forms.

const
  KILLS_NEEDED = 3;

var
  kills = 0,
  reached;

objective NavReached
  hidden: 0;
  type: 1;
  text: 100;
  status: 0;
  counter: 0;
end;

objective EnemyKilled
  hidden: 0;
  type: 2;
  text: 101;
  status: 0;
  counter: KILLS_NEEDED;
end;

object Player(PLAYER)
  OBJ: "tcsbomb";
  x: 0;
  y: 0;
  z: 0;
  MAIN: PlayerMain;
end;

object Nav1(NAVPOINT) as "Nav 1"
  x: 15000;
  y: -200.5;
  z: 40000;
  NAVDATA: 1, 5000;
end;

// Counts down from n and returns how many steps it took.
function CountDown(n);
var
  steps;
begin
  steps := 0;
  while (n > 0) do
  begin
    dec(n);
    inc(steps);
  end;
  result := steps;
end;

function PlayerMain;
var
  i;
begin
  for i := 1 to KILLS_NEEDED do
  begin
    kills := kills + CountDown(i);
    if (kills > 10) then
      break;
  end;
  if (not reached = 0) then
    reached := NavReached
  else
    reached := EnemyKilled;
end;

function Main;
begin
  PlayerMain;
end;
