iff "names.eng";
// The sample language string file names.eng: a DATA form with one LANG form,
// whose INFO chunk holds two texts and three numbers that the game reads and
// the count of the strings, and whose TEXT chunk holds the strings, each ended
// by a zero byte. A unit refers to them by number: names["hello"] is 0.
{
  FORM "DATA"
  {
    FORM "LANG"
    {
      CHUNK "INFO"
      {
        cstring "names"
        long 0
        long 0
        cstring "eng"
        long 0
        long 4
      }
      CHUNK "TEXT"
      {
        cstring "hello"
        cstring "welcome"
        cstring "welcome to the patrol"
        cstring "goodbye"
      }
    }
  }
}
