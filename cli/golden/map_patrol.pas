mission map_patrol;

// A small patrol whose map is checked against map_patrol.svg: the common
// object types, a nav point's circle, a light with its colour, and a name
// that must be escaped in the picture.
object Start(PLAYER)
  OBJ: "tcsbomb";
  x: 0;
  y: 0;
  z: 0;
end;

object Nav1(NAVPOINT) as "Nav 1"
  x: 8000;
  y: 0;
  z: 20000;
  NAVDATA: 1, 6000;
end;

object Enemy(SHIP) as "Bandit <1> & co"
  OBJ: "moray";
  x: 9500;
  y: 400;
  z: 21500;
end;

object Carrier(CAPSHIP)
  OBJ: "kraken";
  x: -6000;
  y: -300;
  z: 15000;
end;

object Gate(JUMPPOINT)
  x: -2000;
  y: 0;
  z: 30000;
end;

object Sun(LIGHT)
  x: -9000;
  y: 5000;
  z: 2000;
  LIGHTCOLOR: 1.0, 0.8, 0.5;
end;
