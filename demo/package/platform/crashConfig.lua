-- Crash reporting is off in the demo.
CrashConfig = { enabled = 0 }
