 mission goals;

// Eleven objectives and no kill board: NUMO 11 and the kill board "1".
objective o1 hidden: 0; type: 1; text: 10; status: 0; counter: 0; end;
objective o2 hidden: 0; type: 1; text: 11; status: 0; counter: 0; end;
objective o3 hidden: 1; type: 2; text: 12; status: 0; counter: 1; end;
objective o4 hidden: 0; type: 1; text: 13; status: 0; counter: 0; end;
objective o5 hidden: 0; type: 1; text: 14; status: 0; counter: 0; end;
objective o6 hidden: 0; type: 1; text: 15; status: 0; counter: 0; end;
objective o7 hidden: 0; type: 1; text: 16; status: 0; counter: 0; end;
objective o8 hidden: 0; type: 1; text: 17; status: 0; counter: 0; end;
objective o9 hidden: 0; type: 1; text: 18; status: 0; counter: 0; end;
objective o10 hidden: 0; type: 1; text: 19; status: 0; counter: 0; end;
objective o11 hidden: 0; type: 3; text: 20; status: 2; counter: 5; end;

var
  done = 0;

function Main;
begin
  done := o3;
end;
