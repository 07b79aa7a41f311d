 unit plain;

// A plain unit writes nothing of its own.
const
  ANSWER = 42;

function Twice(a);
begin
  result := a * 2;
end;
