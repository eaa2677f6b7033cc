// Song lookup routines follow.
