 series bare;

// No globals: the dummy flag is written but not listed in the name table.
function Main;
begin
end;
