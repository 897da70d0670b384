-- wrk script: simulated editors sending live backups to vectrine-cloud.
-- Arguments (after "--"): tokens file, output prefix, wrk thread count, mode ("paced" or "flat"),
-- connection count.
--   paced: every editor (one token each) sends a backup every 10 s on average, with bursts
--          (now and then a few backups 50-200 ms apart, as when the user keeps drawing). The
--          editor opens a connection per request; wrk instead holds its connections open
--          while it waits, so the editors take turns on a few connections, round robin, each
--          connection pacing itself to carry its share of the total rate.
--   flat:  back to back, to find the service's ceiling.
-- Every request carries a fresh project id; the id and its token are written to a per-thread
-- file so the caller can read each one back afterwards.

local threads = {}
local nextThreadId = 1

function setup(thread)
   thread:set("tid", nextThreadId)
   nextThreadId = nextThreadId + 1
   table.insert(threads, thread)
end

local tokens = {}
local mine = {}
local counter = 0
local delays = 0
local burstLeft = 0
acked = 0    -- globals: done() collects them from every thread
refused = 0
local period
local out
local mode
local padding

function init(args)
   for line in io.lines(args[1]) do
      if #line > 0 then table.insert(tokens, line) end
   end
   local nthreads = tonumber(args[3])
   mode = args[4] or "paced"
   -- Each connection carries (its share of editors) / 10 s.
   period = 10000 * tonumber(args[5]) / #tokens
   -- This thread's share of the users.
   local per = math.ceil(#tokens / nthreads)
   for i = (tid - 1) * per + 1, math.min(tid * per, #tokens) do table.insert(mine, tokens[i]) end
   out = io.open(args[2] .. "." .. tid, "w")
   math.randomseed(os.time() * 1000 + tid)
   -- A drawing of a realistic size: a few layers of points (about 8 KB).
   local pts = {}
   for i = 1, 150 do
      table.insert(pts, string.format("[%d.5,%d.25,0,1]", i * 7 % 1200, i * 13 % 800))
   end
   padding = table.concat(pts, ",")
end

function delay()
   if mode ~= "paced" then return 0 end
   delays = delays + 1
   -- First request of each connection: spread them over the first period.
   if delays <= #mine then return math.random(0, math.floor(period)) end
   if burstLeft > 0 then
      burstLeft = burstLeft - 1
      return math.random(50, 200)
   end
   if math.random() < 0.03 then burstLeft = math.random(3, 8) end
   return math.random(math.floor(period * 0.9), math.floor(period * 1.1))
end

function request()
   counter = counter + 1
   local token = mine[(counter - 1) % #mine + 1]
   local id = string.format("load%dx%d", tid, counter)
   out:write(token, " ", id, "\n")
   out:flush()
   local body = string.format(
      '{"token":"%s","data":{"version":3,"config":{"projectID":"%s","projectName":"Load %d",' ..
      '"canvasWidth":1200.0,"canvasHeight":800.0},"layers":[{"id":%d,"name":"Layer 1",' ..
      '"points":[%s]}],"mirror":{}}}', token, id, counter, counter, padding)
   return wrk.format("POST", "/webRequest/vtn/liveBackup",
                     {["Content-Type"] = "application/json", ["Connection"] = "close"}, body)
end

function response(status, headers, body)
   if status == 200 and body:find('"status":0', 1, true) then
      acked = acked + 1
   else
      refused = refused + 1
   end
end

function done(summary, latency, requests)
   local a, r = 0, 0
   for _, t in ipairs(threads) do
      a = a + (t:get("acked") or 0)
      r = r + (t:get("refused") or 0)
   end
   local seconds = summary.duration / 1e6
   local e = summary.errors
   local line = string.format(
      "requests=%d acknowledged=%d refused=%d socket_errors=%d throughput=%.1f/s " ..
      "p50=%.1fms p99=%.1fms max=%.1fms",
      summary.requests, a, r, e.connect + e.read + e.write + e.timeout, summary.requests / seconds,
      latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000)
   print(line)
   local f = io.open(os.getenv("LOAD_SUMMARY") or "/dev/null", "w")
   f:write(line, "\n")
   f:write("acknowledged=", a, "\n")
   f:close()
end
