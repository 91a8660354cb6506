return 'BBBB'
