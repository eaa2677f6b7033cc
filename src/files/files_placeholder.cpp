// Song file routines follow.
