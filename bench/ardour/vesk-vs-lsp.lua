-- Vesk at its defaults, Vesk with every stage on, LSP Compressor Stereo and the do-nothing JUCE
-- plug-in (19 parameters, a gain: the host's and the wrapper's own cost), timed side by side in
-- one offline export of Ardour's headless Lua session (the same noise into each), so that the
-- machine's load affects all alike. Run through run-ardour-bench.sh.
-- env: BENCH_DIR (required), BENCH_SECONDS (default 60), BENCH_BLOCK (default 512), OUT_NAME, BENCH_ONLY,
--      BENCH_INPUT (noise or silence: no generator, the plug-ins at rest)
local secs = tonumber(os.getenv("BENCH_SECONDS") or "60")
local block = tonumber(os.getenv("BENCH_BLOCK") or "512")
local name = os.getenv("OUT_NAME") or "vesk-vs-lsp"

-- Vesk's VST3 parameters, in the order the host sees them; Ardour sets them normalised (0..1).
local P = { model = 0, compress = 1, makeup = 2, timing = 3, attack = 4, recovery = 5, ratio = 6, density = 7,
            xfmr = 8, punch = 9, drive = 10, tone = 11, schpf = 12, mix = 13, channel = 14, meter = 15, cal = 16,
            agc = 17, bypass = 18 }
local everyStageOn = {
  [P.drive] = 1.0,     -- DRIVE 10 (0..10)
  [P.punch] = 1.0,     -- PUNCH 100 % (0..100)
  [P.schpf] = 1.0,     -- SC HPF 220 Hz (last of OFF, 40, 60, 90, 120, 150, 220)
  [P.tone] = 1.0,      -- TONE +5 (-5..+5)
  [P.density] = 1.0,
  [P.xfmr] = 1.0,
  [P.agc] = 1.0,       -- AUTO GAIN
  [P.mix] = 0.5,       -- MIX 50 % (0..100)
  [P.model] = 0.5,     -- model II (of I, II, III)
  [P.timing] = 1.0,    -- VAR (last of 1..6, VAR)
}

-- BENCH_ONLY=lsp leaves Vesk out of the session (two LSP instances instead), BENCH_ONLY=vesk
-- leaves LSP out: control runs for telling a host fault from a plug-in's.
local only = os.getenv("BENCH_ONLY") or ""
-- Whatever runs on the session's first two tracks costs a few µs more per cycle than the same
-- plug-in further down (measured at rest: Vesk 7.7 µs on the first track, 4.2-5.6 µs on the
-- second, 2.4-2.8 µs further down; the same for any plug-in there). Do-nothing instances take
-- those places so that the compared plug-ins all sit alike.
local plugins = {
  { label = "Nothing (track 1, not compared)", name = "Vesk Bench Nothing", type = ARDOUR.PluginType.VST3, optional = true },
  { label = "Nothing (track 2, not compared)", name = "Vesk Bench Nothing", type = ARDOUR.PluginType.VST3, optional = true },
}
if only ~= "lsp" then
  plugins[#plugins + 1] = { label = "Vesk defaults", name = "Vesk", type = ARDOUR.PluginType.VST3 }
  plugins[#plugins + 1] = { label = "Vesk every stage on", name = "Vesk", type = ARDOUR.PluginType.VST3, params = everyStageOn }
end
if only ~= "vesk" then
  plugins[#plugins + 1] = { label = "LSP Compressor Stereo", name = "LSP Compressor Stereo", type = ARDOUR.PluginType.LV2 }
end
if only == "lsp" then
  plugins[#plugins + 1] = { label = "LSP Compressor Stereo (2)", name = "LSP Compressor Stereo", type = ARDOUR.PluginType.LV2 }
end
plugins[#plugins + 1] = { label = "Nothing (JUCE, 19 parameters)", name = "Vesk Bench Nothing", type = ARDOUR.PluginType.VST3,
                          optional = true }
local silent = (os.getenv("BENCH_INPUT") or "noise") == "silence"

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_buffer_size(block)
assert(create_session(os.getenv("BENCH_DIR") .. "/sessions/" .. name, name, 48000))
local inserts = {}
local missing = 0
for i, p in ipairs(plugins) do
  local tr = Session:new_audio_track(2, 2, nil, 1, "T" .. i, -1, ARDOUR.TrackMode.Normal, true):front()
  if not silent then
    tr:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(Session, "ACE Noise"), 0, nil, true)
  end
  local proc = ARDOUR.LuaAPI.new_plugin(Session, p.name, p.type, "")
  if proc:isnil() then
    print("NOT FOUND", p.name)
    if not p.optional then missing = missing + 1 end
  else
    tr:add_processor_by_index(proc, silent and 0 or 1, nil, true)
    for index, value in pairs(p.params or {}) do
      assert(ARDOUR.LuaAPI.set_processor_param(proc, index, value), "cannot set parameter " .. index)
      local now = ARDOUR.LuaAPI.get_processor_param(proc, index)
      assert(math.abs(now - value) < 1e-6, string.format("parameter %d reads %g, not %g", index, now, value))
    end
    inserts[#inserts + 1] = { p.label, proc:to_insert() }
  end
end
for _, v in ipairs(inserts) do v[2]:clear_stats() end
local e = Session:simple_export()
e:set_name(name)
assert(e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"))
e:set_folder(os.getenv("BENCH_DIR") .. "/out")
e:set_range(0, 48000 * secs)
local t0 = ARDOUR.LuaAPI.monotonic_time()
assert(e:run_export(), "export failed")
print(string.format("export of %d s of %s took %.3f s (block %d)", secs, silent and "silence" or "noise",
                    (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6, backend:buffer_size()))
print("plugin | avg us/cycle | min | max | stddev")
local means = {}
for _, v in ipairs(inserts) do
  local ok, r = v[2]:get_stats(0, 0, 0, 0)
  means[v[1]] = r[3]
  print(string.format("%s | %.2f | %d | %d | %.2f", v[1], r[3], r[1], r[2], r[4]))
end
local lsp = means["LSP Compressor Stereo"]
local nothing = means["Nothing (JUCE, 19 parameters)"]
for _, label in ipairs({ "Vesk defaults", "Vesk every stage on", "LSP Compressor Stereo" }) do
  if means[label] and lsp and lsp > 0 and label ~= "LSP Compressor Stereo" then
    print(string.format("%s / LSP = %.2f", label, means[label] / lsp))
  end
  if means[label] and nothing and nothing > 0 then
    print(string.format("%s / nothing = %.2f", label, means[label] / nothing))
  end
end
close_session()
if missing > 0 then os.exit(1) end
quit()
