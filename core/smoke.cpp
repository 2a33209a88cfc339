// Returns a fixed number that the smoke test expects back.
int lockvane_smoke() { return 42; }
