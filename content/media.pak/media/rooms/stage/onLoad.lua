stage:enter()
