garden:update()
