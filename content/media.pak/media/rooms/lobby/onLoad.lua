debugPrint('lobby folder onLoad')
