 mission bare;

// No globals: the dummy flag is written and listed in the name table.
function Main;
var
  i;
begin
  i := 1;
end;
