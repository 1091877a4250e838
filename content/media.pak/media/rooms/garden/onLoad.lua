garden:enter()
