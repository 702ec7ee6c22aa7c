-- The session of scripts/daw-smoke/touch.sh, made by Ardour's headless interpreter (ardour7-lua):
--
--   touch.lua DIR NAME FORMAT STATE [INSTANCES]
--
-- A new 48 kHz session in DIR on the Dummy backend's "Pink Noise" device, with one stereo track
-- "T" monitoring its input and the plug-in of FORMAT ("VST3" or "LXVST") on it, INSTANCES times
-- (default 1); the automation of the first one's band IV gain, Q and frequency and wide band
-- gain (parameters 56, 57, 58 and 116) is in STATE ("Touch" or "Latch"). Prints "touch: route ID
-- processor ID" for each instance (for the plug-in windows' state) and saves and closes the
-- session.

local function fail (message)
	error ("touch: " .. message, 0)
end

local types = { VST3 = ARDOUR.PluginType.VST3, LXVST = ARDOUR.PluginType.LXVST }
local states = { Touch = ARDOUR.AutoState.Touch, Latch = ARDOUR.AutoState.Latch }
local dir, name, format, state, instances = arg[1], arg[2], arg[3], arg[4], tonumber (arg[5] or "1")
if types[format] == nil or states[state] == nil then fail ("usage: touch.lua DIR NAME VST3|LXVST Touch|Latch") end

if AudioEngine:set_backend ("None (Dummy)", "touch", ""):isnil () then fail ("no Dummy backend") end
if AudioEngine:set_device_name ("Pink Noise") ~= 0 then fail ("no Pink Noise device") end
if not create_session (dir, name, 48000) then fail ("cannot create a session in " .. dir) end

Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local route = Session:route_by_name ("T")
route:to_track ():monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

local plugins = {}
for i = 1, instances do
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, "KZV Vesk ZQ", types[format], "")
	if plugin:isnil () then fail ("cannot load the " .. format .. " plug-in") end
	if route:add_processor_by_index (plugin, i - 1, nil, true) ~= 0 then fail ("cannot insert the plug-in") end
	plugins[i] = plugin
end
local plugin = plugins[1]

for _, index in ipairs ({ 56, 57, 58, 116 }) do
	local control = plugin:to_insert ():to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), true)
	if control:isnil () then fail ("no control " .. index) end
	control:set_automation_state (states[state])
end

for _, instance in ipairs (plugins) do
	print ("touch: route", route:to_stateful ():id ():to_s (), "processor", instance:to_stateful ():id ():to_s ())
end
if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
collectgarbage ()
close_session ()
