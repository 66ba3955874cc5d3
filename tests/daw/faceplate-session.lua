-- The session that faceplate_in_ardour.py opens in Ardour's own interface: one stereo track
-- with Vesk (VESK_FORMAT) and nothing else, saved in VESK_SESSION.
--
-- It is made with the engine settings the interface then starts with (the dummy backend at
-- normal speed on silence, 48 kHz, 1024 samples), so that opening it asks no question about a
-- changed device. The track gets a fixed blue, far from the ruddy colour of the plug-in's
-- entry on the mixer strip, which is how the driver finds that entry.

local format = os.getenv("VESK_FORMAT")
local pluginType = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_driver("Normal Speed")
backend:set_device_name("Silence")
backend:set_buffer_size(1024)
assert(create_session(os.getenv("VESK_SESSION"), "faceplate", 48000), "cannot create the session")

local track = Session:new_audio_track(2, 2, nil, 1, "Vesk", -1, ARDOUR.TrackMode.Normal, true):front()
track:presentation_info_ptr():set_color(0x3060b0ff)
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vesk", pluginType, "")
assert(not proc:isnil(), "Ardour does not find Vesk as " .. format)
assert(track:add_processor_by_index(proc, 0, nil, true), "cannot insert Vesk")
assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
print("VESK ready faceplate")
io.stdout:flush()
