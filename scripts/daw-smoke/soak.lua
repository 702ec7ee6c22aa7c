-- A long run of the plug-ins in Ardour's headless interpreter (ardour7-lua), run by
-- scripts/daw-smoke/soak.sh:
--
--   soak.lua DIR NAME TRACKS SECONDS ENDING SAVE_EVERY
--
-- Starts Ardour's Dummy backend on its "Pink Noise" device at 48 kHz and makes a new session in
-- DIR with one stereo track per "/"-separated part of TRACKS, each holding the plug-ins its
-- ","-separated formats name ("VST3" or "LXVST"; "-" for none), in that order: "VST3,VST3,VST3"
-- is one track with three instances, "VST3,LXVST/VST3,LXVST" two tracks with one of each. The
-- tracks monitor their inputs, which take the backend's noise. The transport rolls for SECONDS, the session's state
-- is saved every SAVE_EVERY seconds meanwhile (0: never) as Ardour's periodic backup does, and
-- the run ends by ENDING:
--   quit    the transport stops, the session is saved and closed, and the interpreter ends;
--   remove  the plug-ins are removed from the tracks one by one while the transport still rolls
--           (Ardour 7's interpreter cannot remove a track), then as quit.
--
-- Prints "soak: ..." progress lines; an error stops the interpreter with a message.

local function say (...)
	print ("soak:", ...)
	io.stdout:flush ()
end

local function fail (message)
	error ("soak: " .. message, 0)
end

local plugin_types = { VST3 = ARDOUR.PluginType.VST3, LXVST = ARDOUR.PluginType.LXVST }

local function split (text, separator)
	local parts = {}
	for part in string.gmatch (text, "[^" .. separator .. "]+") do parts[#parts + 1] = part end
	return parts
end

local function start_engine ()
	if AudioEngine:set_backend ("None (Dummy)", "soak", ""):isnil () then fail ("no Dummy backend") end
	if AudioEngine:set_device_name ("Pink Noise") ~= 0 then fail ("no Pink Noise device") end
end

local function make_tracks (spec)
	local names = {}
	for number, formats in ipairs (split (spec, "/")) do
		local name = "Track " .. number
		local tracks = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
		                                        ARDOUR.TrackMode.Normal, true)
		if tracks:size () ~= 1 then fail ("cannot create " .. name) end
		local route = Session:route_by_name (name)
		-- The track hears its input whether the transport rolls or not: the plug-ins process
		-- the noise, not the silence of an empty playlist.
		route:to_track ():monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput,
		                                                   PBD.GroupControlDisposition.NoGroup)

		for position, format in ipairs (split (formats, ",")) do
			if format ~= "-" then
				local type = plugin_types[format]
				if type == nil then fail ("unknown format " .. format) end
				local processor = ARDOUR.LuaAPI.new_plugin (Session, "KZV Vesk ZQ", type, "")
				if processor:isnil () then fail ("cannot load the " .. format .. " plug-in") end
				if route:add_processor_by_index (processor, position - 1, nil, true) ~= 0 then
					fail ("cannot insert the plug-in on " .. name)
				end
			end
		end
		names[#names + 1] = name
		say ("track", name, formats)
	end
	return names
end

local function save ()
	if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
end

local function soak (dir, name, spec, seconds, ending, save_every)
	start_engine ()
	if not create_session (dir, name, 48000) then fail ("cannot create a session in " .. dir) end
	local names = make_tracks (spec)
	save ()

	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	say ("rolling", seconds, "s")

	local elapsed, since_save = 0, 0
	while elapsed < seconds do
		sleep (1)
		elapsed = elapsed + 1
		since_save = since_save + 1
		if save_every > 0 and since_save >= save_every then
			save ()
			since_save = 0
			say ("saved at", elapsed, "s")
		end
	end
	say ("rolled", elapsed, "s; dsp load", AudioEngine:get_dsp_load ())
	for _, track in ipairs (names) do
		local route = Session:route_by_name (track)
		say (track, "output peak", route:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak), "dBFS")
	end

	if ending == "remove" then
		-- Ardour 7's interpreter cannot remove a track: the plug-ins go from the tracks one by
		-- one instead, each destroyed while the others keep processing.
		for _, track in ipairs (names) do
			local route = Session:route_by_name (track)
			while not route:nth_plugin (0):isnil () do
				if route:remove_processor (route:nth_plugin (0), nil, true) ~= 0 then
					fail ("cannot remove a plug-in from " .. track)
				end
				collectgarbage ()
				say ("removed a plug-in from", track)
				sleep (0.5)
			end
		end
	elseif ending ~= "quit" then
		fail ("unknown ending " .. ending)
	end

	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.2)
	save ()
	say ("saved; closing")
end

soak (arg[1], arg[2], arg[3], tonumber (arg[4]), arg[5], tonumber (arg[6] or "0"))

-- The session goes last: a track or plug-in the script still held would be destroyed with the
-- interpreter, after the session it refers to.
collectgarbage ()
collectgarbage ()
close_session ()
print ("soak: closed")
