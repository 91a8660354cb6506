reload_count = (reload_count or 0) + 1
