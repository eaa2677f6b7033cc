// Preview player follows.
