 mission demo;

// A small mission: a counter flag that the main function raises three times.
var
  counter = 0;

function Main;
var
  i;
begin
  i := 3;
  while (i > 0) do
  begin
    dec(i);
    counter := counter + 1;
  end;
end;
