-- class(base): a new class table. Class.new(...) makes an instance whose methods are looked
-- up in the class, then in its base (and the base's base); the class's init, when there is
-- one, runs on the new instance with new's arguments.
function class(base)
    local c = {}
    c.__index = c
    c.base = base
    if base then setmetatable(c, {__index = base}) end
    function c.new(...)
        local object = setmetatable({}, c)
        if object.init then object:init(...) end
        return object
    end
    return c
end
