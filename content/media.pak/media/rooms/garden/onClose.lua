garden:leave()
