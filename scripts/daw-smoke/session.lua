-- The host side of scripts/daw-smoke.sh, run by Ardour's headless interpreter (ardour7-lua):
--
--   session.lua create DIR NAME [TRACK]
--       A new 48 kHz session with one track "Signal" reaching the master bus at unity, saved and
--       closed. TRACK "stereo" (the default): a stereo track connected to the master bus, its
--       panner bypassed. "mono": a mono track with strict I/O, as Ardour's Add Track dialog makes
--       it, its signal connected to both master inputs.
--   session.lua render DIR NAME FORMAT SETTINGS PARAMETERS EXPORT_DIR EXPORT_NAME FRAMES
--       Opens the session. FORMAT "VST3" or "LXVST" first inserts the plug-in at the top of
--       the track and sets every "position value" line of the file SETTINGS; "LV2" inserts
--       Ardour's own equaliser there instead, at its defaults (a control); "-" renders the
--       session as it was saved (a plug-in it holds included). Writes every parameter of the
--       track's first plug-in as "position value" lines to PARAMETERS, renders frames 0 to
--       FRAMES of the master bus to EXPORT_DIR/EXPORT_NAME.wav, saves and closes the session.
--
-- Prints "smoke: ..." progress lines; an error stops the interpreter with a message.

-- The plug-in of each format.
local plugin_names = { VST3 = "KZV Vesk ZQ", LXVST = "KZV Vesk ZQ", LV2 = "ACE EQ" }
local track_name = "Signal"

-- The export format of the preset the shell script writes to the configuration folder:
-- 32-bit float WAV at the session's rate.
local export_preset = "5f0c1d7e-3d4a-4c55-9b1e-6a2f6d8c0b31"

local function say (...)
	print ("smoke:", ...)
end

local function fail (message)
	error ("smoke: " .. message, 0)
end

local function track ()
	local route = Session:route_by_name (track_name)
	if route:isnil () then fail ("no track " .. track_name) end
	return route
end

-- Ardour connects a new track to the master bus on another thread; a session saved before
-- that renders silence without an error.
local function wait_for_master_connection (route)
	local master = Session:master_out ():input ()
	for _ = 1, 200 do
		local connected = true
		for i = 0, 1 do
			local port = route:output ():nth (i)
			if port:isnil () or not port:connected_to (master:nth (i):name ()) then connected = false end
		end
		if connected then return end
		sleep (0.05)
	end
	fail ("the track never reached the master bus")
end

-- A mono track's signal feeds both master inputs at unity, so the render's two channels carry it:
-- the track's panner (which follows the master bus's two inputs) bypassed, its first output
-- connected to both and its second to none.
local function connect_mono_to_master (route)
	route:panner_shell ():set_bypassed (true)
	local master = Session:master_out ():input ()
	local output = route:output ()
	output:disconnect_all (nil)
	for i = 0, 1 do
		if output:nth (0):connect (master:nth (i):name ()) ~= 0 then fail ("cannot connect the track") end
	end
end

local function create (dir, name, shape)
	if not create_session (dir, name, 48000) then fail ("cannot create a session in " .. dir) end

	local channels = shape == "mono" and 1 or 2
	local tracks = Session:new_audio_track (channels, channels, nil, 1, track_name, ARDOUR.PresentationInfo.max_order,
	                                        ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then fail ("cannot create the track") end

	local route = track ()
	if shape == "mono" then
		route:set_strict_io (true)
		connect_mono_to_master (route)
	else
		wait_for_master_connection (route)
		route:panner_shell ():set_bypassed (true)
	end

	if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
	say ("created", dir)
end

local function plugin_type (format)
	if format == "VST3" then return ARDOUR.PluginType.VST3 end
	if format == "LXVST" then return ARDOUR.PluginType.LXVST end
	if format == "LV2" then return ARDOUR.PluginType.LV2 end
	fail ("unknown format " .. format)
end

local function read_settings (path)
	local settings = {}
	for line in io.lines (path) do
		local position, value = line:match ("^(%d+)%s+(%S+)")
		if position then settings[#settings + 1] = { tonumber (position), tonumber (value) } end
	end
	return settings
end

-- Control index of every host position of the plug-in.
local function control_indexes (insert)
	local plugin = insert:plugin (0)
	local indexes = {}
	for position = 0, plugin:parameter_count () - 1 do
		local index, ok = plugin:nth_parameter (position, true)
		if ok then indexes[position] = index end
	end
	return indexes
end

local function insert_plugin (route, format, settings_file)
	local processor = ARDOUR.LuaAPI.new_plugin (Session, plugin_names[format], plugin_type (format), "")
	if processor:isnil () then fail ("cannot load the " .. format .. " plug-in") end
	if route:add_processor_by_index (processor, 0, nil, true) ~= 0 then fail ("cannot insert the plug-in") end

	local indexes = control_indexes (processor:to_insert ())
	for _, setting in ipairs (read_settings (settings_file)) do
		local index = indexes[setting[1]]
		if index == nil then fail ("no parameter at position " .. setting[1]) end
		if not ARDOUR.LuaAPI.set_processor_param (processor, index, setting[2]) then
			fail ("cannot set parameter " .. setting[1])
		end
	end
	say ("inserted", format)
	return processor
end

-- Ardour compensates a new latency on another thread; a render before that is misaligned.
local function wait_for_latency_compensation (route, processor)
	for _ = 1, 200 do
		if route:signal_latency () == processor:signal_latency () then return end
		sleep (0.05)
	end
	fail ("Ardour never compensated the plug-in's latency")
end

local function write_parameters (route, path)
	local file = assert (io.open (path, "w"))
	local processor = route:nth_plugin (0)
	if not processor:isnil () then
		local indexes = control_indexes (processor:to_insert ())
		for position = 0, #indexes do
			local value, ok = ARDOUR.LuaAPI.get_processor_param (processor, indexes[position], true)
			if not ok then fail ("cannot read parameter " .. position) end
			file:write (string.format ("%d %.9g\n", position, value))
		end
		say ("plug-in latency", processor:signal_latency (), "track latency", route:signal_latency ())
	end
	file:close ()
end

local function render (dir, name, format, settings_file, parameters_file, export_dir, export_name, frames)
	if not load_session (dir, name) then fail ("cannot open the session in " .. dir) end
	local route = track ()

	if format ~= "-" then
		wait_for_latency_compensation (route, insert_plugin (route, format, settings_file))
	end
	write_parameters (route, parameters_file)

	local export = Session:simple_export ()
	if not export:set_preset (export_preset) then fail ("no export preset " .. export_preset) end
	export:set_folder (export_dir)
	export:set_name (export_name)
	export:set_range (0, frames)
	if not export:run_export () then fail ("the export failed") end
	say ("rendered", export_dir .. "/" .. export_name .. ".wav")

	if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
end

local mode = arg[1]
if mode == "create" then
	create (arg[2], arg[3], arg[4] or "stereo")
elseif mode == "render" then
	render (arg[2], arg[3], arg[4], arg[5], arg[6], arg[7], arg[8], tonumber (arg[9]))
else
	fail ("usage: session.lua create|render ...")
end

-- The session goes last: a track, plug-in or export object the script still held would be
-- destroyed with the interpreter, after the session it refers to.
collectgarbage ()
collectgarbage ()
close_session ()
