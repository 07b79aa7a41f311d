unit std;

// Truth values for flags and conditions.
const
  TRUE = 1,
  FALSE = 0;
