-- Ardour, headless: a session with the plug-in on a MIDI track whose output a
-- second MIDI track records while the transport rolls from frame 0.
-- The caller defines before this file: SESSION_DIR, PLUGIN_URI, ROLL_FRAMES,
-- and PARAMETERS, a table of parameter labels and values set before rolling.

AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(SESSION_DIR, "hosts", 48000)
assert(session, "Ardour could not create a session")

local midi = ARDOUR.DataType("midi")
local function midiTrack(name)
    local list = session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(midi, 1), false,
        ARDOUR.PluginInfo(), nil, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
        false, false)
    for track in list:iter() do
        return track
    end
end
local generator = midiTrack("generator")
local recorder = midiTrack("recorder")

local plugin = ARDOUR.LuaAPI.new_plugin(session, PLUGIN_URI, ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "Ardour could not load " .. PLUGIN_URI)
assert(generator:add_processor_by_index(plugin, 0, nil, true) == 0, "Ardour could not add the plug-in")

-- Parameters by their labels, through Ardour's own parameter path.
local lv2 = plugin:to_insert():plugin(0)
for label, value in pairs(PARAMETERS) do
    local found = false
    for which = 0, lv2:parameter_count() - 1 do
        local port = lv2:nth_parameter(which, false)
        if lv2:parameter_label(port) == label then
            assert(ARDOUR.LuaAPI.set_processor_param(plugin, which, value), "cannot set " .. label)
            found = true
        end
    end
    assert(found, "the plug-in has no parameter " .. label)
end

recorder:input():disconnect_all(nil)
generator:output():disconnect_all(nil)
assert(generator:output():midi(0):connect(recorder:input():midi(0):name()) == 0, "cannot connect the tracks")
recorder:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
session:maybe_enable_record(false)

session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
for _ = 1, 600 do
    ARDOUR.LuaAPI.usleep(50000)
    if session:transport_sample() >= ROLL_FRAMES then
        break
    end
end
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
assert(session:transport_sample() >= ROLL_FRAMES, "the transport did not roll far enough")
session:save_state("", false, false, false, false, false)
print("recorded up to frame " .. session:transport_sample())
