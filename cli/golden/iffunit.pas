iff "hand.iff";
{
  FORM "TEST"
  {
    CHUNK "DATA"
    {
      long[2] 1, 2
      cstring "hand written"
    }
  }
}
