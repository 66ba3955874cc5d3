-- Vesk inside Ardour's headless Lua session, for the real-DAW suite (run_suite.py drives it).
--
-- env: VESK_FORMAT  "VST3" or "LV2"
--      VESK_PHASE   "create": record test audio from the dummy backend's generator onto a
--                             track, insert Vesk, export it with host-set parameters, export
--                             it bypassed, let AUTO GAIN learn, export again, save
--                   "reopen": load the saved session, read every parameter back, export,
--                             save a second snapshot
--      VESK_SESSION the session folder; VESK_OUT the export folder
--      VESK_BLOCK   the host block size; VESK_SECONDS how much audio to record
--
-- Everything the checks need is printed as lines beginning with "VESK " (one fact per line)
-- or written as files, before the session is closed: Ardour 7.3's teardown sometimes aborts
-- after the work is done, so the driver reads this output and never Ardour's exit status.

local format = os.getenv("VESK_FORMAT")
local phase = os.getenv("VESK_PHASE")
local sessionDir = os.getenv("VESK_SESSION")
local outDir = os.getenv("VESK_OUT")
local block = tonumber(os.getenv("VESK_BLOCK") or "256")
local seconds = tonumber(os.getenv("VESK_SECONDS") or "8")
local rate = 48000
local floatWav = "0c7d3b7a-2f4e-4f4b-8a77-5d2f0a9b6e21"   -- tests/daw/float-wav.preset
local pluginType = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2

local function say(...)
  local parts = { "VESK" }
  for _, v in ipairs({ ... }) do parts[#parts + 1] = tostring(v) end
  print(table.concat(parts, " "))
  io.stdout:flush()
end

-- Parameter values as the host sets them. VST3 takes normalised values (0..1), LV2 the
-- parameter's own unit (choice index, 0/1 switch, dB, ms, s, %). Two sets: A for the audio
-- comparison with vesk-render (AUTO GAIN off), B for the saved session (everything away
-- from its default, AUTO GAIN on). The ids follow the host's parameter order.
local ids = { "model", "compress", "makeup", "timing", "attack", "recovery", "ratio", "density", "xfmr",
              "punch", "drive", "tone", "schpf", "mix", "channel", "meter", "cal", "agc", "bypass" }
local sets = {
  A = { VST3 = { 0.5, 0.7, 0.375, 1.0, 0.5, 0.5, 0.5, 1, 0, 0.4, 0.6, 0.3, 0.5, 0.8, 1, 1.0, 0.5, 0, 0 },
        LV2  = { 1, 7, 1.5, 6, 3.75, 0.27, 2, 1, 0, 40, 6, -2, 3, 80, 1, 3, -15, 0, 0 } },
  B = { VST3 = { 1.0, 0.85, 0.25, 2 / 6, 0.75, 0.8, 1.0, 1, 1, 0.25, 0, 0.85, 1.0, 0.6, 1, 1 / 3, 2 / 3, 1, 0 },
        LV2  = { 2, 8.5, -3, 2, 12, 1.5, 4, 1, 1, 25, 0, 3.5, 6, 60, 1, 1, -12, 1, 0 } },
}

local function setAll(proc, values)
  for i, v in ipairs(values) do
    assert(ARDOUR.LuaAPI.set_processor_param(proc, i - 1, v), "cannot set " .. ids[i])
  end
end

local function sayParams(tag, proc)
  for i, id in ipairs(ids) do
    say("param", tag, id, string.format("%.9g", ARDOUR.LuaAPI.get_processor_param(proc, i - 1)))
  end
end

local function sayLatency(tag, track, proc)
  say("latency", tag, "plugin", proc:to_insert():plugin(0):signal_latency())
  say("latency", tag, "route", track:signal_latency())
  say("latency", tag, "session", Session:worst_playback_latency())
end

local function export(name, from, to)
  local e = Session:simple_export()
  e:set_name(name)
  assert(e:set_preset(floatWav), "the float WAV export preset is missing")
  e:set_folder(outDir)
  e:set_range(from, to)
  local t0 = ARDOUR.LuaAPI.monotonic_time()
  assert(e:run_export(), "export " .. name .. " failed")
  say("export", name, outDir .. "/" .. name .. ".wav", string.format("%.3f", (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6))
end

local function theRegion(track)
  for r in track:playlist():region_list():iter() do return r end
end

local function findVesk(track)
  local proc = track:nth_plugin(0)
  assert(not proc:isnil(), "no plug-in on the track")
  return proc
end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_driver("10x Speed")                -- recording runs ten times faster than real time
backend:set_device_name("Sine Sweep Swell")   -- a sweep whose level swells: the compressor has work
backend:set_buffer_size(block)

if phase == "create" then
  assert(create_session(sessionDir, "vesk", rate), "cannot create the session")
  say("block", Session:get_block_size())
  local track = Session:new_audio_track(2, 2, nil, 1, "Vesk", -1, ARDOUR.TrackMode.Normal, true):front()

  -- Record the test audio: afterwards it plays from disk like any take.
  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  Session:maybe_enable_record(false)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  while Session:transport_sample() < rate * seconds do ARDOUR.LuaAPI.usleep(10000) end
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  while Session:transport_rolling() do ARDOUR.LuaAPI.usleep(10000) end
  Session:disable_record(false, false)
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep(300000)

  local region = theRegion(track):to_audioregion()
  region:set_fade_in_active(false)              -- the take exactly as recorded
  region:set_fade_out_active(false)
  local from = region:position():samples()
  local to = from + region:length():samples()
  say("region", from, to, region:start():samples())
  for c = 0, region:n_channels() - 1 do say("source", c, region:source(c):to_filesource():path()) end

  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vesk", pluginType, "")
  assert(not proc:isnil(), "Ardour does not find Vesk as " .. format)
  assert(track:add_processor_by_index(proc, 0, nil, true), "cannot insert Vesk")
  say("found", proc:display_name(), proc:to_insert():plugin(0):unique_id())
  ARDOUR.LuaAPI.usleep(200000)
  sayLatency("inserted", track, proc)

  -- Host-set parameters, host block size, audio from disk.
  setAll(proc, sets.A[format])
  sayParams("A", proc)
  export("set", from, to)

  -- The host's bypass: Ardour switches the plug-in's own bypass parameter.
  proc:to_insert():enable(false)
  ARDOUR.LuaAPI.usleep(200000)
  say("enabled", tostring(proc:to_insert():enabled()))
  say("bypass-param", string.format("%.9g", ARDOUR.LuaAPI.get_processor_param(proc, 18)))
  sayLatency("bypassed", track, proc)
  export("bypass", from, to)
  proc:to_insert():enable(true)
  ARDOUR.LuaAPI.usleep(200000)

  -- AUTO GAIN learns its correction over the first pass; the second pass plays with it.
  setAll(proc, sets.B[format])
  ARDOUR.LuaAPI.usleep(200000)
  export("learn", from, to)
  export("learned", from, to)
  sayParams("saved", proc)
  assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
  say("saved", Session:path() .. Session:name() .. ".ardour")
  say("done", phase)
elseif phase == "reopen" then
  assert(load_session(sessionDir, "vesk"), "cannot reopen the session")
  say("block", Session:get_block_size())
  local track = Session:route_by_name("Vesk"):to_track()
  local proc = findVesk(track)
  say("found", proc:display_name(), proc:to_insert():plugin(0):unique_id())
  ARDOUR.LuaAPI.usleep(300000)
  sayLatency("reopened", track, proc)
  sayParams("reopened", proc)
  local region = theRegion(track)
  local from = region:position():samples()
  export("reopened", from, from + region:length():samples())
  assert(Session:save_state("reopened", false, false, false, false, false) == 0, "cannot save the snapshot")
  say("saved", Session:path() .. "reopened.ardour")
  say("done", phase)
end

close_session()
quit()
