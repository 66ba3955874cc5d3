# A Qtractor session as Qtractor saves one: an audio track that monitors the Master bus's input
# through Vesk, the plug-in's state (CLAP's clap.state or the VST3 component's, compressed and in
# base64 as Qtractor keeps it) and its parameter values.
#   session.py SESSION.qtr CLAP|VST3 PLUGIN_FILE LABEL STATE_FILE [INDEX=VALUE...]
import base64, os, struct, sys, zlib
from xml.sax.saxutils import escape

path, kind, plugin_file, label, state_file = sys.argv[1:6]
values = [a.split('=') for a in sys.argv[6:]]
state = open(state_file, 'rb').read()
# Qt's qCompress: the length, big-endian, then a zlib stream.
blob = base64.b64encode(struct.pack('>I', len(state)) + zlib.compress(state)).decode()
params = '\n'.join('      <param index="%s">%s</param>' % (i, v) for i, v in values)
open(path, 'w').write('''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="vesk">
 <properties>
  <directory>%s</directory>
  <sample-rate>48000</sample-rate>
 </properties>
 <tracks>
  <track name="Vesk" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>0</mute>
    <solo>0</solo>
    <record>0</record>
    <monitor>1</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <plugins>
    <plugin type="%s">
     <filename>%s</filename>
     <index>0</index>
     <label>%s</label>
     <activated>1</activated>
     <configs>
      <config key="state">%s</config>
     </configs>
     <params>
%s
     </params>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
''' % (escape(os.path.dirname(os.path.abspath(path))), kind, escape(plugin_file), escape(label), blob, params))
