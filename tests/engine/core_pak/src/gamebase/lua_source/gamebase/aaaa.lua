return 'AAAA'
