mission demo;

// A small patrol mission: the player flies past three nav points and destroys
// the enemies there. Globals become flags, locals live in registers, objects and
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

// The patrol: the player starts at the origin, flies past three nav points,
// meets fighters at the first two and a cruiser at the last, and jumps out.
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

object Nav2(NAVPOINT) as "Nav 2"
  x: -18000;
  y: 500;
  z: 62000;
  NAVDATA: 2, 6000;
end;

object Nav3(NAVPOINT) as "Nav 3"
  x: 6000;
  y: 0;
  z: 90000;
  NAVDATA: 3, 8000;
end;

object Bandit1(SHIP) as "Bandit 1"
  OBJ: "moray";
  x: 19500;
  y: -100;
  z: 44000;
  DEATH: BanditKilled;
end;

object Bandit2(SHIP) as "Bandit 2"
  OBJ: "moray";
  x: 10500;
  y: 300;
  z: 45500;
  DEATH: BanditKilled;
end;

object Bandit3(SHIP) as "Bandit 3"
  OBJ: "manta";
  x: -23500;
  y: 650;
  z: 66500;
  DEATH: BanditKilled;
end;

object Cruiser(CAPSHIP)
  OBJ: "kraken";
  x: 13000;
  y: 250;
  z: 95500;
  DEATH: BanditKilled;
end;

object JumpOut(JUMPPOINT) as "Jump"
  x: -4000;
  y: 0;
  z: 104000;
end;

object Sun(LIGHT)
  x: -30000;
  y: 20000;
  z: 20000;
  LIGHTCOLOR: 1.0, 0.85, 0.6;
  LIGHTTYPE: 1;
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

// Every enemy that dies counts towards the kills.
function BanditKilled;
begin
  kills := kills + 1;
end;

function Main;
begin
  PlayerMain;
end;
