-- Says whether LuaJIT compiles two scripts to the same bytecode, line information included:
-- both are loaded under one chunk name in this one process and dumped.
local function Dump(path)
  local file = assert(io.open(path, "rb"))
  local text = file:read("*a")
  file:close()
  local chunk, fault = loadstring(text, "=script")
  if not chunk then error(path .. ": " .. fault, 0) end
  return string.dump(chunk)
end

local first, second = Dump(arg[1]), Dump(arg[2])
if first ~= second then
  io.stderr:write(arg[1], " and ", arg[2], " compile to different bytecode\n")
  os.exit(1)
end
