-- The five formulas of bench_formulas written in Lua 5.4, for a side-by-side
-- measure on the same machine: each is a function compiled once and called
-- N times over global variables (the counterpart of memory variables).
-- Usage: lua5.4 formulas.lua [N]; prints "<formula> <nanoseconds per call>".
local n = tonumber(arg[1]) or 1000000
if n < 1 then n = 1 end

QTY, PRICE, TVA = 12.5, 7.35, 19
COD = "A"
DATA = { year = 2024, month = 3, day = 5 }
NUME = "Popescu Ion SRL Bucuresti"
A = {}
for i = 1, 100 do A[i] = i end
S = 0

local floor, format = math.floor, string.format

-- Half away from zero at dec decimals, on the binary value.
local function round(x, dec)
  local p = 10 ^ dec
  if x >= 0 then return floor(x * p + 0.5) / p end
  return -floor(-x * p + 0.5) / p
end

local function dtos(d)
  return format("%04d%02d%02d", d.year, d.month, d.day)
end

local function aeval(a, f)
  for i = 1, #a do f(a[i], i) end
  return a
end

local cases = {
  { "ROUND(QTY*PRICE*(1+TVA/100),2)", n, function() return round(QTY * PRICE * (1 + TVA / 100), 2) end },
  { 'IIF(COD="A",1,2)', n, function() if COD == "A" then return 1 else return 2 end end },
  { "DTOS(DATA)+COD", n, function() return dtos(DATA) .. COD end },
  { "SUBSTR(NUME,1,10)+STR(QTY,12,3)", n, function() return NUME:sub(1, 10) .. format("%12.3f", QTY) end },
  { "AEVAL(A,{|x| S+=x})", n // 100 > 0 and n // 100 or 1,
    function() return aeval(A, function(x) S = S + x end) end },
}

local sink = 0
for _, c in ipairs(cases) do
  local f, runs = c[3], c[2]
  for _ = 1, 1000 do f() end -- warm up
  local t0 = os.clock()
  for _ = 1, runs do
    local v = f()
    if type(v) == "number" then sink = sink + v end
  end
  local t1 = os.clock()
  print(format("%s %.1f", c[1], (t1 - t0) * 1e9 / runs))
end
if sink == 42.4242 then print() end
