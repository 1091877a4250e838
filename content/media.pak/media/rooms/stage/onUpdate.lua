stage:update()
