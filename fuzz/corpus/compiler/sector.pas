 sector space;

// A sector holds objects only.
object Sun(LIGHT)
  x: 0;
  y: 1000;
  z: -2.5;
  LIGHTCOLOR: 1.0, 0.9, 0.8;
  LIGHTTYPE: 1;
end;

object Nav1(NAVPOINT)
  x: 100;
  y: 0;
  z: 0;
  NAVDATA: 1, 5000;
end;
