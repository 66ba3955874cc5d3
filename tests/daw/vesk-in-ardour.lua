-- Vesk inside Ardour's headless Lua session, for the real-DAW suite (run_suite.py drives it).
--
-- env: VESK_FORMAT  "VST3" or "LV2"
--      VESK_PHASE   "create": record test audio from the dummy backend's generator onto a
--                             track, insert Vesk, set parameters (set A), save, export
--                   "bypass": reopen, switch the host's bypass, export
--                   "learn":  reopen, set B, play the take so AUTO GAIN learns, save, export
--                   "reopen": reopen, read every parameter back, save a snapshot, export
--                   "presets": (LV2) a session of its own: insert Vesk, list the presets Ardour
--                             offers for it, load each of VESK_PRESETS by its label and read
--                             Ardour's controls; no audio, no export
--                   "slots":  a session of its own, one slot of the recorded take per track:
--                             one track per preset of VESK_PRESETS, loaded by its label
--                             through Ardour's preset API (the last one while the transport
--                             plays, past the slots), then a track whose COMPRESS follows an
--                             automation lane (Play) that steps from its lowest to its
--                             highest value at VESK_STEP seconds into the slot; save, export
--                   "slots-reopen": reopen that session and read Ardour's controls again
--      VESK_SESSION the session folder; VESK_OUT the export folder
--      VESK_BLOCK   the host block size; VESK_SECONDS how much audio to record
--      VESK_PRESETS preset labels separated by "|" (the "presets" and "slots" phases)
--      VESK_GAP     seconds of silence between two slots; VESK_STEP (see "slots")
--
-- A call that must return promptly (loading a preset) is announced with "VESK await ..."
-- and followed by "VESK done ...": the driver stops Ardour when one does not return.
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

-- Parameter values as the host sets them. VST3 takes a continuous parameter's normalised
-- value (0..1) and a stepped one's plain value (its step index: choice index, 0/1 switch);
-- LV2 every parameter's own unit (choice index, 0/1 switch, dB, ms, s, %). Two sets: A for the audio
-- comparison with vesk-render (AUTO GAIN off), B for the saved session (everything away
-- from its default, AUTO GAIN on). The ids follow the host's parameter order.
local ids = { "model", "compress", "makeup", "timing", "attack", "recovery", "ratio", "density", "xfmr",
              "punch", "drive", "tone", "schpf", "mix", "channel", "meter", "cal", "agc", "bypass" }
local sets = {
  A = { VST3 = { 1, 0.7, 0.375, 6, 0.5, 0.5, 2, 1, 0, 0.4, 0.6, 0.3, 3, 0.8, 1, 3, 0.5, 0, 0 },
        LV2  = { 1, 7, 1.5, 6, 3.75, 0.27, 2, 1, 0, 40, 6, -2, 3, 80, 1, 3, -15, 0, 0 } },
  B = { VST3 = { 2, 0.85, 0.25, 2, 0.75, 0.8, 4, 1, 1, 0.25, 0, 0.85, 6, 0.6, 1, 1, 2 / 3, 1, 0 },
        LV2  = { 2, 8.5, -3, 2, 12, 1.5, 4, 1, 1, 25, 0, 3.5, 6, 60, 1, 1, -12, 1, 0 } },
}

-- Ardour's own controls of the plug-in's parameters, looked up by the name (or symbol) the
-- plug-in gives each one, whatever index the format puts it at.
local names = { "Model", "Compress", "Make-Up", "Timing", "Attack", "Recovery", "Ratio", "Density", "Xfmr",
                "Punch", "Drive", "Tone", "SC HPF", "Mix", "Channel", "Meter", "Cal", "Auto Gain", "Bypass" }

local function controlsByName(proc)
  local byName = {}
  local automatable = proc:to_automatable()
  for p in automatable:all_automatable_params():iter() do
    local control = automatable:automation_control(p, false)
    if not control:isnil() then byName[control:name():lower()] = { control = control, index = p:id() } end
  end
  local controls = {}
  for i, id in ipairs(ids) do
    controls[id] = byName[names[i]:lower()] or byName[id]
  end
  return controls
end

-- Each parameter as Ardour's control holds it: its index and its value in the format's host
-- units.
local function sayControls(tag, slot, proc)
  local controls = controlsByName(proc)
  for _, id in ipairs(ids) do
    local c = controls[id]
    if c then
      say("control", tag, slot, id, c.index, string.format("%.9g", c.control:get_value()))
    else
      say("control", tag, slot, id, "missing")
    end
  end
end

-- Vesk's parameters are Ardour's plug-in parameters by index in both formats (the VST3's
-- parameters, the LV2's control ports, in the same order).
local function setAll(proc, values)
  for i, v in ipairs(values) do
    assert(ARDOUR.LuaAPI.set_processor_param(proc, i - 1, v), "cannot set " .. ids[i])
  end
end

local function getParam(proc, index)
  return ARDOUR.LuaAPI.get_processor_param(proc, index)
end

local function sayParams(tag, proc)
  for i, id in ipairs(ids) do
    say("param", tag, id, string.format("%.9g", getParam(proc, i - 1)))
  end
end

local function sayLatency(tag, track, proc)
  local insert = proc:to_insert()
  for _, try in ipairs({
      { "plugin", function () return insert:plugin(0):signal_latency() end },
      { "insert", function () return insert:signal_latency() end },
      { "effective", function () return insert:effective_latency() end },
      { "proc", function () return proc:signal_latency() end },
      { "route", function () return track:signal_latency() end },
      { "session", function () return Session:worst_playback_latency() end } }) do
    local ok, value = pcall(try[2])
    say("latency", tag, try[1], ok and value or "n/a")
  end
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

-- Ardour 7.3 sometimes corrupts its heap around an export (seen with Ardour's own ACE
-- Compressor in place of Vesk as well), and then aborts soon after. So every run does at most
-- one export, as its last piece of work, and the session is saved before it whenever there is
-- something to keep; the driver chains the runs and judges each by what it wrote.
local function sayRegion(track)
  local region = theRegion(track):to_audioregion()
  local from = region:position():samples()
  local to = from + region:length():samples()
  say("region", from, to, region:start():samples())
  for c = 0, region:n_channels() - 1 do say("source", c, region:source(c):to_filesource():path()) end
  return from, to
end

local function save(snapshot)
  assert(Session:save_state(snapshot, false, false, false, false, false) == 0, "cannot save the session")
  local folder = Session:path()
  if folder:sub(-1) ~= "/" then folder = folder .. "/" end
  say("saved", folder .. (snapshot ~= "" and snapshot or Session:name()) .. ".ardour")
end

local function roll(from, to)
  Session:request_locate(from, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(200000)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  while Session:transport_sample() < to do ARDOUR.LuaAPI.usleep(10000) end
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  while Session:transport_rolling() do ARDOUR.LuaAPI.usleep(10000) end
end

-- Records the dummy backend's generator onto the track: afterwards it plays from disk like
-- any take, exactly as recorded (no fades).
local function recordTake(track, length)
  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  Session:maybe_enable_record(false)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  while Session:transport_sample() < length do ARDOUR.LuaAPI.usleep(10000) end
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  while Session:transport_rolling() do ARDOUR.LuaAPI.usleep(10000) end
  Session:disable_record(false, false)
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep(300000)
  local region = theRegion(track):to_audioregion()
  region:set_fade_in_active(false)
  region:set_fade_out_active(false)
end

local function insertVesk(track)
  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vesk", pluginType, "")
  assert(not proc:isnil(), "Ardour does not find Vesk as " .. format)
  assert(track:add_processor_by_index(proc, 0, nil, true), "cannot insert Vesk")
  return proc
end

-- A preset loaded by its label through Ardour's preset API, as its preset menu does.
local function loadPreset(proc, label)
  local plugin = proc:to_insert():plugin(0)
  local record = plugin:preset_by_label(label)
  if not record then
    say("done", "preset", "missing", label)
    return
  end
  say("await", "preset", label)
  local t0 = ARDOUR.LuaAPI.monotonic_time()
  local ok = plugin:load_preset(record)
  say("done", "preset", tostring(ok), string.format("%.3f", (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6),
      tostring(Session:transport_rolling()), label)
end

if phase == "presets" then
  -- Factory presets as a user meets them: the list Ardour shows for the plug-in, and a preset
  -- loaded from it by name, after which Ardour's own controls show the preset's values.
  assert(create_session(sessionDir, "presets", rate), "cannot create the session")
  local track = Session:new_audio_track(2, 2, nil, 1, "Vesk", -1, ARDOUR.TrackMode.Normal, true):front()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vesk", pluginType, "")
  assert(not proc:isnil(), "Ardour does not find Vesk as " .. format)
  assert(track:add_processor_by_index(proc, 0, nil, true), "cannot insert Vesk")
  local plugin = proc:to_insert():plugin(0)
  for record in plugin:get_info():get_presets(false):iter() do
    say("preset", record.user and "user" or "factory", record.uri, record.label)
  end
  local n = 0
  for label in (os.getenv("VESK_PRESETS") or ""):gmatch("[^|]+") do
    local record = plugin:preset_by_label(label)
    n = n + 1
    if record then
      say("loaded", tostring(plugin:load_preset(record)), plugin:last_preset().label)
      ARDOUR.LuaAPI.usleep(100000)
      sayParams("preset" .. n, proc)
    else
      say("loaded", "missing", label)
    end
  end
  say("ready", phase)
elseif phase == "slots" then
  -- One slot of the take per track, one after the other with silence between them, so that
  -- one export holds every preset's sound. Each plug-in hears only its own slot (and
  -- silence), as vesk-render hears the take alone.
  assert(create_session(sessionDir, "slots", rate), "cannot create the session")
  say("block", Session:get_block_size())
  local labels = {}
  for label in (os.getenv("VESK_PRESETS") or ""):gmatch("[^|]+") do labels[#labels + 1] = label end
  local gap = math.floor(rate * tonumber(os.getenv("VESK_GAP") or "1"))
  local step = math.floor(rate * tonumber(os.getenv("VESK_STEP") or "2"))

  local first = Session:new_audio_track(2, 2, nil, 1, "Slot 0", -1, ARDOUR.TrackMode.Normal, true):front()
  recordTake(first, rate * seconds)
  local from, to = sayRegion(first)
  local take = theRegion(first)
  local pitch = (to - from) + gap

  -- Slots 0 .. #labels - 1 hold the presets, slot #labels the automation lane.
  --
  -- Every track first, then every plug-in. Ardour recomputes its latency compensation when a
  -- track is connected (on a thread of its own) and when a plug-in is inserted, and skips the
  -- recomputation that finds the other one under way: a plug-in inserted while the newest
  -- track was still being connected was sometimes left uncompensated, and that track played
  -- 47 samples late in the export (seen on the automation slot, the last one). With the
  -- tracks connected before the first insert, and one more change after the last, Ardour's
  -- last recomputation sees every plug-in; the check of each slot's alignment says so.
  local procs, tracks = {}, {}
  for k = 0, #labels do
    local track = first
    if k > 0 then
      track = Session:new_audio_track(2, 2, nil, 1, "Slot " .. k, -1, ARDOUR.TrackMode.Normal, true):front()
      track:playlist():add_region(ARDOUR.RegionFactory.clone_region(take, true, false),
                                  Temporal.timepos_t(from + k * pitch), 1, false)
    end
    tracks[k] = track
  end
  ARDOUR.LuaAPI.usleep(500000)
  for k = 0, #labels do
    procs[k] = insertVesk(tracks[k])
    say("slot", k, from + k * pitch, to + k * pitch, labels[k + 1] or "automation")
  end
  ARDOUR.LuaAPI.usleep(300000)
  Session:new_audio_track(2, 2, nil, 1, "Settle", -1, ARDOUR.TrackMode.Normal, true)
  ARDOUR.LuaAPI.usleep(500000)

  -- Every preset but the last, loaded with the transport stopped.
  for k = 0, #labels - 2 do
    loadPreset(procs[k], labels[k + 1])
    sayControls("loaded", k, procs[k])
  end

  -- COMPRESS at its lowest until the step, at its highest from there on, played back by Ardour.
  -- The step is a ramp of 10 ms: a plug-in's automation lists are kept in musical time, where
  -- two points a sample apart fall on the same tick and become one.
  local auto = controlsByName(procs[#labels]).compress
  assert(auto, "Ardour shows no control named COMPRESS")
  local desc = auto.control:desc()
  local start = from + #labels * pitch
  local list = auto.control:alist()
  list:add(Temporal.timepos_t(start), desc.lower, false, false)
  list:add(Temporal.timepos_t(start + step - rate // 100), desc.lower, false, false)
  list:add(Temporal.timepos_t(start + step), desc.upper, false, false)
  list:add(Temporal.timepos_t(to + #labels * pitch), desc.upper, false, false)
  auto.control:set_automation_state(ARDOUR.AutoState.Play)
  say("automation", start + step, desc.lower, desc.upper, auto.index)

  -- The last preset while the transport plays (past the last slot, so that every plug-in
  -- still hears only silence before the export).
  local past = to + (#labels + 1) * pitch
  Session:request_locate(past, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(200000)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local function rollTo(sample)
    local waited = 0
    while Session:transport_sample() < sample and waited < 500 do
      ARDOUR.LuaAPI.usleep(10000)
      waited = waited + 1
    end
  end
  rollTo(past + rate // 2)
  local before = Session:transport_sample()
  loadPreset(procs[#labels - 1], labels[#labels])
  local after = Session:transport_sample()
  rollTo(after + rate // 2)
  say("rolled", past, before, after, Session:transport_sample(), tostring(Session:transport_rolling()))
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  while Session:transport_rolling() do ARDOUR.LuaAPI.usleep(10000) end
  sayControls("loaded", #labels - 1, procs[#labels - 1])

  for k = 0, #labels do sayLatency("slot" .. k, tracks[k], procs[k]) end
  save("")
  say("ready", phase)
  export("slots", from, to + #labels * pitch)
elseif phase == "slots-reopen" then
  assert(load_session(sessionDir, "slots"), "cannot open the session")
  ARDOUR.LuaAPI.usleep(300000)
  local k = 0
  while true do
    local route = Session:route_by_name("Slot " .. k)
    if route:isnil() then break end
    local proc = findVesk(route:to_track())
    say("reopened", k, proc:to_insert():plugin(0):last_preset().label)
    sayControls("reopened", k, proc)
    k = k + 1
  end
  say("ready", phase)
elseif phase == "create" then
  assert(create_session(sessionDir, "vesk", rate), "cannot create the session")
  say("block", Session:get_block_size())
  local track = Session:new_audio_track(2, 2, nil, 1, "Vesk", -1, ARDOUR.TrackMode.Normal, true):front()

  recordTake(track, rate * seconds)
  local from, to = sayRegion(track)

  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vesk", pluginType, "")
  assert(not proc:isnil(), "Ardour does not find Vesk as " .. format)
  assert(track:add_processor_by_index(proc, 0, nil, true), "cannot insert Vesk")
  say("found", proc:display_name(), proc:to_insert():plugin(0):unique_id())
  ARDOUR.LuaAPI.usleep(200000)
  sayLatency("inserted", track, proc)

  -- Host-set parameters, host block size, audio from disk.
  setAll(proc, sets.A[format])
  sayParams("A", proc)
  save("")
  say("ready", phase)
  export("set", from, to)
else
  assert(load_session(sessionDir, "vesk"), "cannot open the session")
  say("block", Session:get_block_size())
  local track = Session:route_by_name("Vesk"):to_track()
  local proc = findVesk(track)
  say("found", proc:display_name(), proc:to_insert():plugin(0):unique_id())
  local from, to = sayRegion(track)
  ARDOUR.LuaAPI.usleep(300000)

  if phase == "bypass" then
    -- The host's bypass: Ardour switches the plug-in's own bypass (the VST3's bypass
    -- parameter, the LV2's enabled port).
    proc:to_insert():enable(false)
    ARDOUR.LuaAPI.usleep(200000)
    say("enabled", tostring(proc:to_insert():enabled()))
    say("bypass-param", string.format("%.9g", getParam(proc, 18)))
    sayLatency("bypassed", track, proc)
    say("ready", phase)
    export("bypass", from, to)
  elseif phase == "learn" then
    -- Set B, then play the take through: AUTO GAIN learns its correction (and refines it)
    -- while the transport rolls. Saved, then exported with the correction in force.
    setAll(proc, sets.B[format])
    ARDOUR.LuaAPI.usleep(200000)
    roll(from, to)
    ARDOUR.LuaAPI.usleep(200000)
    sayParams("saved", proc)
    save("")
    say("ready", phase)
    export("learned", from, to)
  elseif phase == "reopen" then
    sayLatency("reopened", track, proc)
    sayParams("reopened", proc)
    save("reopened")
    say("ready", phase)
    export("reopened", from, to)
  end
end

close_session()
quit()
