stage:leave()
