-- Ardour, headless: the plug-in on a MIDI track ("generator") whose MIDI output a second
-- MIDI track ("recorder") records while the transport rolls from frame 0.
-- The caller defines before this file:
--   SESSION_DIR, PLUGIN (an LV2 URI or a VST3 name), PLUGIN_TYPE (ARDOUR.PluginType.LV2 or
--   .VST3), PARAMETERS (a table of parameter labels and values), ROLL_FRAMES, and STEP:
--     "record": a new session, the parameters set, rolled and recorded;
--     "save":   a new session, the parameters set while the engine is stopped, so that no
--               audio block runs between the change and the save; saved, never rolled;
--     "reload": the session "save" left, opened again, rolled and recorded.

local SESSION_NAME = "hosts"
local midi = ARDOUR.DataType("midi")

local function midiTrack(session, name)
    local list = session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(midi, 1), false,
        ARDOUR.PluginInfo(), nil, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
        false, false)
    for track in list:iter() do
        return track
    end
end

-- A new session: the plug-in on the generator, its MIDI output into the recorder's input.
local function newSession()
    AudioEngine:set_backend("None (Dummy)", "", "")
    local session = create_session(SESSION_DIR, SESSION_NAME, 48000)
    assert(session, "Ardour could not create a session")
    local generator = midiTrack(session, "generator")
    local recorder = midiTrack(session, "recorder")
    local plugin = ARDOUR.LuaAPI.new_plugin(session, PLUGIN, PLUGIN_TYPE, "")
    assert(not plugin:isnil(), "Ardour could not load " .. PLUGIN)
    assert(generator:add_processor_by_index(plugin, 0, nil, true) == 0, "Ardour could not add the plug-in")
    recorder:input():disconnect_all(nil)
    generator:output():disconnect_all(nil)
    assert(generator:output():midi(0):connect(recorder:input():midi(0):name()) == 0, "cannot connect the tracks")
    return session, plugin
end

-- Parameters by their labels, through Ardour's own parameter path.
local function setParameters(plugin)
    local hosted = plugin:to_insert():plugin(0)
    for label, value in pairs(PARAMETERS) do
        local found = false
        for which = 0, hosted:parameter_count() - 1 do
            local port = hosted:nth_parameter(which, false)
            if hosted:parameter_label(port) == label then
                assert(ARDOUR.LuaAPI.set_processor_param(plugin, which, value), "cannot set " .. label)
                found = true
            end
        end
        assert(found, "the plug-in has no parameter " .. label)
    end
end

local function save(session)
    assert(session:save_state("", false, false, false, false, false) == 0, "Ardour could not save the session")
end

local function rollAndRecord(session)
    local recorder = session:route_by_name("recorder"):to_track()
    assert(not recorder:isnil(), "the session has no recorder track")
    recorder:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
    session:maybe_enable_record(false)
    session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
    ARDOUR.LuaAPI.usleep(200000)
    session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    -- Waits on the transport's position; the bound is for a hang only.
    for _ = 1, 1200 do
        ARDOUR.LuaAPI.usleep(50000)
        if session:transport_sample() >= ROLL_FRAMES then
            break
        end
    end
    session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    -- The take is written once the transport has stopped: it then lies as a region on the
    -- recorder's playlist.
    local playlist = recorder:playlist()
    for _ = 1, 600 do
        ARDOUR.LuaAPI.usleep(50000)
        if session:transport_stopped() and playlist:region_list():size() > 0 then
            break
        end
    end
    assert(session:transport_sample() >= ROLL_FRAMES, "the transport did not roll far enough")
    assert(playlist:region_list():size() > 0, "the recorder track kept no take")
    save(session)
    print("recorded up to frame " .. session:transport_sample())
end

if STEP == "record" then
    local session, plugin = newSession()
    setParameters(plugin)
    rollAndRecord(session)
elseif STEP == "save" then
    local session, plugin = newSession()
    AudioEngine:stop(false)
    assert(not AudioEngine:running(), "Ardour's engine did not stop")
    setParameters(plugin)
    save(session)
    print("saved with the engine stopped")
elseif STEP == "reload" then
    AudioEngine:set_backend("None (Dummy)", "", "")
    local session = load_session(SESSION_DIR, SESSION_NAME)
    assert(session, "Ardour could not open the saved session")
    rollAndRecord(session)
else
    error("unknown step " .. tostring(STEP))
end
