 iff "hand.iff";
{
  FORM "TEST"
  {
    CHUNK "DATA"
    {
      long 1, 2
      cstring "hand written"
    }
  }
}
