def broken(:
    import x
  from y import (z
class
