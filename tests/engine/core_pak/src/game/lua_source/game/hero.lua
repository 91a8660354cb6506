return "hero"
