<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Account</name>
    <message>
        <location filename="../qml/account/Account.js" line="+30"/>
        <source>The server&apos;s answer could not be read. Try again later.</source>
        <translation>The server&apos;s answer could not be read. Try again later.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The server cannot be reached. Check your network connection and try again.</source>
        <translation>The server cannot be reached. Check your network connection and try again.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The server could not handle the request (error %1). Try again later.</source>
        <translation>The server could not handle the request (error %1). Try again later.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Enter your phone number.</source>
        <translation>Enter your phone number.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This is not a valid phone number.</source>
        <translation>This is not a valid phone number.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Enter the verification code.</source>
        <translation>Enter the verification code.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The verification code is 4 to 8 digits.</source>
        <translation>The verification code is 4 to 8 digits.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enter your password.</source>
        <translation>Enter your password.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose a password of at least 6 characters.</source>
        <translation>Choose a password of at least 6 characters.</translation>
    </message>
</context>
<context>
    <name>AccountButton</name>
    <message>
        <location filename="../qml/account/AccountButton.qml" line="+36"/>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>My account</source>
        <translation>My account</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Bind phone number</source>
        <translation>Bind phone number</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sign out</source>
        <translation>Sign out</translation>
    </message>
</context>
<context>
    <name>BrushKeyDialog</name>
    <message>
        <location filename="../qml/draw/panels/BrushKeyDialog.qml" line="+78"/>
        <source>Press the key that selects “%1”</source>
        <translation>Press the key that selects “%1”</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Its key now: %1</source>
        <translation>Its key now: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>It has no key yet. Escape leaves it so.</source>
        <translation>It has no key yet. Escape leaves it so.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Remove key</source>
        <translation>Remove key</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>BrushLibraryDialog</name>
    <message>
        <location filename="../qml/draw/panels/BrushLibraryDialog.qml" line="+16"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>A round tip, no picture</source>
        <translation>A round tip, no picture</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>BrushPanel</name>
    <message>
        <location filename="../qml/draw/panels/BrushPanel.qml" line="+180"/>
        <source>The package could not be made.</source>
        <translation>The package could not be made.</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+283"/>
        <source>My brushes</source>
        <translation>My brushes</translation>
    </message>
    <message>
        <location line="-279"/>
        <source>The brush could not be made.</source>
        <translation>The brush could not be made.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Built-in brushes cannot be deleted.</source>
        <translation>Built-in brushes cannot be deleted.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Built-in packages cannot be deleted.</source>
        <translation>Built-in packages cannot be deleted.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Some brushes could not be moved.</source>
        <translation>Some brushes could not be moved.</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>The package could not be moved.</source>
        <translation>The package could not be moved.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>1 brush exported.</source>
        <translation>1 brush exported.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 brushes exported.</source>
        <translation>%1 brushes exported.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The brushes could not be exported.</source>
        <translation>The brushes could not be exported.</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>1 brush imported.</source>
        <translation>1 brush imported.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 brushes imported.</source>
        <translation>%1 brushes imported.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No brush could be imported.</source>
        <translation>No brush could be imported.</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Brushes</source>
        <translation>Brushes</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+3"/>
        <source>New package</source>
        <translation>New package</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+11"/>
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>New brush from this one</source>
        <translation>New brush from this one</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>New brush</source>
        <translation>New brush</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 copy</source>
        <translation>%1 copy</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+261"/>
        <source>Import brushes</source>
        <translation>Import brushes</translation>
    </message>
    <message>
        <location line="-252"/>
        <source>Brush settings</source>
        <translation>Brush settings</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Recent</source>
        <translation>Recent</translation>
    </message>
    <message>
        <location line="+162"/>
        <source>Loading brushes…</source>
        <translation>Loading brushes…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brushes you use appear here.</source>
        <translation>Brushes you use appear here.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>This package has no brushes.</source>
        <translation>This package has no brushes.</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Opacity</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brush files (*.abr *.bru *.lbru)</source>
        <translation>Brush files (*.abr *.bru *.lbru)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Photoshop brushes (*.abr)</source>
        <translation>Photoshop brushes (*.abr)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Export brushes</source>
        <translation>Export brushes</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Leaf brush files (*.lbru)</source>
        <translation>Leaf brush files (*.lbru)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brush files (*.bru)</source>
        <translation>Brush files (*.bru)</translation>
    </message>
    <message>
        <location line="+50"/>
        <location line="+59"/>
        <source>Rename…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <location line="-55"/>
        <source>Rename brush</source>
        <translation>Rename brush</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+59"/>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <location line="-46"/>
        <source>Move to “%1”</source>
        <translation>Move to “%1”</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Set shortcut…</source>
        <translation>Set shortcut…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Export %1 brushes…</source>
        <translation>Export %1 brushes…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete %1 brushes…</source>
        <translation>Delete %1 brushes…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete…</source>
        <translation>Delete…</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete brushes</source>
        <translation>Delete brushes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the brush &quot;%1&quot;? This cannot be undone.</source>
        <translation>Delete the brush &quot;%1&quot;? This cannot be undone.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete %1 brushes? This cannot be undone.</source>
        <translation>Delete %1 brushes? This cannot be undone.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+40"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Rename package</source>
        <translation>Rename package</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Export package…</source>
        <translation>Export package…</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Delete package…</source>
        <translation>Delete package…</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete package</source>
        <translation>Delete package</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the package &quot;%1&quot; and all its brushes? This cannot be undone.</source>
        <translation>Delete the package &quot;%1&quot; and all its brushes? This cannot be undone.</translation>
    </message>
</context>
<context>
    <name>BrushPresetPicker</name>
    <message>
        <location filename="../qml/draw/panels/BrushPresetPicker.qml" line="+67"/>
        <source>This file cannot be used as a picture.</source>
        <translation>This file cannot be used as a picture.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Your own picture…</source>
        <translation>Your own picture…</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>A picture for the brush tip</source>
        <translation>A picture for the brush tip</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>A picture for the brush texture</source>
        <translation>A picture for the brush texture</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Loading…</source>
        <translation>Loading…</translation>
    </message>
</context>
<context>
    <name>BrushSettingsView</name>
    <message>
        <location filename="../qml/draw/panels/BrushSettingsView.qml" line="+51"/>
        <source>Basic</source>
        <translation>Basic</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+355"/>
        <source>Dual brush</source>
        <translation>Dual brush</translation>
    </message>
    <message>
        <location line="-354"/>
        <location line="+453"/>
        <source>Tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <location line="-452"/>
        <source>Stroke</source>
        <translation>Stroke</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+560"/>
        <source>Texture</source>
        <translation>Texture</translation>
    </message>
    <message>
        <location line="-559"/>
        <source>Render</source>
        <translation>Render</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+366"/>
        <location line="+284"/>
        <source>Pressure</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <location line="-649"/>
        <source>Brush</source>
        <translation>Brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <location line="+150"/>
        <source>Editing the dual brush</source>
        <translation>Editing the dual brush</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill opacity</source>
        <translation>Fill opacity</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Outline</source>
        <translation>Outline</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draw the outline</source>
        <translation>Draw the outline</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline width</source>
        <translation>Outline width</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline keeps its own colour</source>
        <translation>Outline keeps its own colour</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Blur</source>
        <translation>Blur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blur steps</source>
        <translation>Blur steps</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Blur size</source>
        <translation>Blur size</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Paint</source>
        <translation>Paint</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+61"/>
        <source>Opacity</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <location line="-60"/>
        <location line="+62"/>
        <source>Flow</source>
        <translation>Flow</translation>
    </message>
    <message>
        <location line="-60"/>
        <source>Stabiliser</source>
        <translation>Stabiliser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smoothing</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>This brush has no dual brush. Choose one to paint along with it.</source>
        <translation>This brush has no dual brush. Choose one to paint along with it.</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Attach as dual brush</source>
        <translation>Attach as dual brush</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Edit the dual brush</source>
        <translation>Edit the dual brush</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Use the dual brush</source>
        <translation>Use the dual brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+211"/>
        <location line="+30"/>
        <source>Blend mode</source>
        <translation>Blend mode</translation>
    </message>
    <message>
        <location line="-224"/>
        <source>Its own pressure curve</source>
        <translation>Its own pressure curve</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Swap with the main brush</source>
        <translation>Swap with the main brush</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Remove the dual brush</source>
        <translation>Remove the dual brush</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Choose a tip…</source>
        <translation>Choose a tip…</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Use the tip picture</source>
        <translation>Use the tip picture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invert the tip</source>
        <translation>Invert the tip</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Square tip</source>
        <translation>Square tip</translation>
    </message>
    <message>
        <location line="-201"/>
        <location line="+202"/>
        <source>Hardness</source>
        <translation>Hardness</translation>
    </message>
    <message>
        <location line="-249"/>
        <source>Outline brush: %1</source>
        <translation>Outline brush: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The outline is drawn with the brush&apos;s own stroke.</source>
        <translation>The outline is drawn with the brush&apos;s own stroke.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Draw the outline with this brush</source>
        <translation>Draw the outline with this brush</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Outline brush</source>
        <translation>Outline brush</translation>
    </message>
    <message>
        <location line="+168"/>
        <source>A round tip, no picture</source>
        <translation>A round tip, no picture</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Roundness</source>
        <translation>Roundness</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spacing</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+36"/>
        <source>Jitter</source>
        <translation>Jitter</translation>
    </message>
    <message>
        <location line="-35"/>
        <source>Size jitter</source>
        <translation>Size jitter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle jitter</source>
        <translation>Angle jitter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Roundness jitter</source>
        <translation>Roundness jitter</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Taper</source>
        <translation>Taper</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Taper the ends</source>
        <translation>Taper the ends</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start length</source>
        <translation>Start length</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>End length</source>
        <translation>End length</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>End size</source>
        <translation>End size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>End opacity</source>
        <translation>End opacity</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scatter</source>
        <translation>Scatter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scatter the dabs</source>
        <translation>Scatter the dabs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance</source>
        <translation>Distance</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Count</source>
        <translation>Count</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Opacity jitter</source>
        <translation>Opacity jitter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spacing jitter</source>
        <translation>Spacing jitter</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>No texture</source>
        <translation>No texture</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Choose a texture…</source>
        <translation>Choose a texture…</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Use the texture</source>
        <translation>Use the texture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invert the texture</source>
        <translation>Invert the texture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Lay over the whole canvas</source>
        <translation>Lay over the whole canvas</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+2"/>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Same offset for every dab</source>
        <translation>Same offset for every dab</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Random offset</source>
        <translation>Random offset</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Blending</source>
        <translation>Blending</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Transmit</source>
        <translation>Transmit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Edges</source>
        <translation>Edges</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pixel pen</source>
        <translation>Pixel pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No antialiasing</source>
        <translation>No antialiasing</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <source>Hollow</source>
        <translation>Hollow</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Colour jitter</source>
        <translation>Colour jitter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vary the colour</source>
        <translation>Vary the colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+6"/>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+6"/>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+6"/>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Colour by pressure</source>
        <translation>Colour by pressure</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pressure changes the colour</source>
        <translation>Pressure changes the colour</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Tip colour</source>
        <translation>Tip colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The tip keeps its own colours</source>
        <translation>The tip keeps its own colours</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Pressure changes the stroke</source>
        <translation>Pressure changes the stroke</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse the pressure</source>
        <translation>Reverse the pressure</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Minimum size follows the size</source>
        <translation>Minimum size follows the size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minimum size</source>
        <translation>Minimum size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minimum opacity</source>
        <translation>Minimum opacity</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minimum flow</source>
        <translation>Minimum flow</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tilt</source>
        <translation>Tilt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tilt changes the stroke</source>
        <translation>Tilt changes the stroke</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Pressure curve of this brush</source>
        <translation>Pressure curve of this brush</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Straight line</source>
        <translation>Straight line</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Save as default</source>
        <translation>Save as default</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Made by</source>
        <translation>Made by</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Built in</source>
        <translation>Built in</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Engine</source>
        <translation>Engine</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Current</source>
        <translation>Current</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Legacy</source>
        <translation>Legacy</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>CaptchaWindow</name>
    <message>
        <location filename="../qml/window/CaptchaWindow.qml" line="+25"/>
        <source>Security check</source>
        <translation>Security check</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Checking…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The security check cannot be shown: the web view is not available.</source>
        <translation>The security check cannot be shown: the web view is not available.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The check was not accepted. Try again.</source>
        <translation>The check was not accepted. Try again.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Show that you are not a program: complete the check below.</source>
        <translation>Show that you are not a program: complete the check below.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>New check</source>
        <translation>New check</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ChooserPopup</name>
    <message numerus="yes">
        <location filename="../qml/product/ChooserPopup.qml" line="+18"/>
        <source>%n chosen</source>
        <translation>
            <numerusform>%n chosen</numerusform>
            <numerusform>%n chosen</numerusform>
        </translation>
    </message>
    <message>
        <location line="+180"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
</context>
<context>
    <name>ClassroomWindow</name>
    <message>
        <location filename="../qml/course/ClassroomWindow.qml" line="+36"/>
        <source>Classroom</source>
        <translation>Classroom</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Guide</source>
        <translation>Guide</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>%1 learned · %2 praised</source>
        <translation>%1 learned · %2 praised</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Show more</source>
        <translation>Show more</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>No courses here yet.</source>
        <translation>No courses here yet.</translation>
    </message>
</context>
<context>
    <name>CloudBadge</name>
    <message>
        <location filename="../qml/home/cloud/CloudBadge.qml" line="+30"/>
        <source>No answer %1%</source>
        <translation>No answer %1%</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synced</source>
        <translation>Synced</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Waiting</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Queued</source>
        <translation>Queued</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Conflict</source>
        <translation>Conflict</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Newer in cloud</source>
        <translation>Newer in cloud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cloud</source>
        <translation>Cloud</translation>
    </message>
</context>
<context>
    <name>CloudBar</name>
    <message>
        <location filename="../qml/home/cloud/CloudBar.qml" line="+18"/>
        <source>%1 of %2 used</source>
        <translation>%1 of %2 used</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Checking your cloud…</source>
        <translation>Checking your cloud…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Downloading “%1” to open it…</source>
        <translation>Downloading “%1” to open it…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Syncing…</source>
        <translation>Syncing…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some drafts could not be synced; their covers say why.</source>
        <translation>Some drafts could not be synced; their covers say why.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cloud drafts are up to date</source>
        <translation>Cloud drafts are up to date</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fetch your cloud drafts again</source>
        <translation>Fetch your cloud drafts again</translation>
    </message>
</context>
<context>
    <name>CloudDeskWindow</name>
    <message>
        <location filename="../qml/desk/CloudDeskWindow.qml" line="+21"/>
        <source>Pictures</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brushes</source>
        <translation>Brushes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leaf brushes</source>
        <translation>Leaf brushes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Templates</source>
        <translation>Templates</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Cloud desk</source>
        <translation>Cloud desk</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Not in a folder</source>
        <translation>Not in a folder</translation>
    </message>
    <message>
        <location line="+86"/>
        <source>New folder</source>
        <translation>New folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Folder &quot;%1&quot; made</source>
        <translation>Folder &quot;%1&quot; made</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Rename folder</source>
        <translation>Rename folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Folder renamed</source>
        <translation>Folder renamed</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete folder</source>
        <translation>Delete folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete &quot;%1&quot; and the files in it from the cloud desk? This cannot be undone.</source>
        <translation>Delete &quot;%1&quot; and the files in it from the cloud desk? This cannot be undone.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+28"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Folder deleted</source>
        <translation>Folder deleted</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Rename file</source>
        <translation>Rename file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>File renamed</source>
        <translation>File renamed</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete file</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete &quot;%1&quot; from the cloud desk? This cannot be undone.</source>
        <translation>Delete &quot;%1&quot; from the cloud desk? This cannot be undone.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>File deleted</source>
        <translation>File deleted</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>File moved</source>
        <translation>File moved</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Pictures are downloaded into %1 now.</source>
        <translation>Pictures are downloaded into %1 now.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>This file has no address to download from.</source>
        <translation>This file has no address to download from.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The download folder cannot be used.</source>
        <translation>The download folder cannot be used.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Downloading &quot;%1&quot;…</source>
        <translation>Downloading &quot;%1&quot;…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Saved to %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Putting &quot;%1&quot; on the home…</source>
        <translation>Putting &quot;%1&quot; on the home…</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Drafts to upload</source>
        <translation>Drafts to upload</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drafts</source>
        <translation>Drafts</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Leaf brushes to upload</source>
        <translation>Leaf brushes to upload</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brushes to upload</source>
        <translation>Brushes to upload</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Sign in to use the cloud desk</source>
        <translation>Sign in to use the cloud desk</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Your brushes, pictures and templates are kept on the server for your account.</source>
        <translation>Your brushes, pictures and templates are kept on the server for your account.</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>No file matches &quot;%1&quot;.</source>
        <translation>No file matches &quot;%1&quot;.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No files here yet — upload some or move files in.</source>
        <translation>No files here yet — upload some or move files in.</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>&quot;%1&quot; is on the home now.</source>
        <translation>&quot;%1&quot; is on the home now.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;%1&quot; held no draft that could be put on the home.</source>
        <translation>&quot;%1&quot; held no draft that could be put on the home.</translation>
    </message>
    <message>
        <location line="-189"/>
        <location line="+204"/>
        <source>&quot;%1&quot; was added to the brush library.</source>
        <translation>&quot;%1&quot; was added to the brush library.</translation>
    </message>
    <message>
        <location line="-202"/>
        <location line="+204"/>
        <source>&quot;%1&quot; could not be added to the brush library: the file is not a brush package.</source>
        <translation>&quot;%1&quot; could not be added to the brush library: the file is not a brush package.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>There are no drafts on the home yet.</source>
        <translation>There are no drafts on the home yet.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The brush library has no brushes of this kind yet.</source>
        <translation>The brush library has no brushes of this kind yet.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Upload pictures</source>
        <translation>Upload pictures</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Choose where downloaded pictures go</source>
        <translation>Choose where downloaded pictures go</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
</context>
<context>
    <name>CloudDraftImplManager</name>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerUpload.cpp" line="+434"/>
        <source>Unable to resolve the cloud folder. Refresh and try again.</source>
        <translation>Unable to resolve the cloud folder. Refresh and try again.</translation>
    </message>
</context>
<context>
    <name>CloudDraftMenu</name>
    <message>
        <location filename="../qml/home/cloud/CloudDraftMenu.qml" line="+20"/>
        <source>Download and open</source>
        <translation>Download and open</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel download</source>
        <translation>Cancel download</translation>
    </message>
</context>
<context>
    <name>CloudSync</name>
    <message>
        <location filename="../qml/home/cloud/CloudSync.qml" line="+82"/>
        <source>Waiting for another download to finish</source>
        <translation>Waiting for another download to finish</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Downloading… %1% The cloud is not answering; still trying.</source>
        <translation>Downloading… %1% The cloud is not answering; still trying.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Downloading… %1%</source>
        <translation>Downloading… %1%</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Uploading… %1%</source>
        <translation>Uploading… %1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+365"/>
        <source>The last sync failed.</source>
        <translation>The last sync failed.</translation>
    </message>
    <message>
        <location line="-363"/>
        <source>Conflict: %1</source>
        <translation>Conflict: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sync failed: %1</source>
        <translation>Sync failed: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>In the cloud</source>
        <translation>In the cloud</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Waiting to sync</source>
        <translation>Waiting to sync</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Newer in the cloud</source>
        <translation>Newer in the cloud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Synced</source>
        <translation>Synced</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>This draft is no longer in your cloud.</source>
        <translation>This draft is no longer in your cloud.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” has not reached the cloud yet, so there is nothing to download.</source>
        <translation>“%1” has not reached the cloud yet, so there is nothing to download.</translation>
    </message>
    <message>
        <location line="+306"/>
        <source>Deleted from your cloud.</source>
        <translation>Deleted from your cloud.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The drafts were not deleted from your cloud; they show here again.</source>
        <translation>The drafts were not deleted from your cloud; they show here again.</translation>
    </message>
    <message>
        <source>Another draft is being downloaded. Try again when it is done.</source>
        <translation type="vanished">Another draft is being downloaded. Try again when it is done.</translation>
    </message>
    <message>
        <location line="-86"/>
        <source>The cloud could not be reached (%1). Your drafts on this computer are safe.</source>
        <translation>The cloud could not be reached (%1). Your drafts on this computer are safe.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The cloud could not be reached. Your drafts on this computer are safe.</source>
        <translation>The cloud could not be reached. Your drafts on this computer are safe.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>“%1” was downloaded but could not be found among your drafts.</source>
        <translation>“%1” was downloaded but could not be found among your drafts.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>“%1” could not be downloaded: %2</source>
        <translation>“%1” could not be downloaded: %2</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>“%1” is in your cloud now.</source>
        <translation>“%1” is in your cloud now.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>“%1” could not be uploaded: %2</source>
        <translation>“%1” could not be uploaded: %2</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>“%1” was changed on another device as well. The cloud&apos;s version takes its place here; your version is kept as a copy named “%1-副本”.</source>
        <translation>“%1” was changed on another device as well. The cloud&apos;s version takes its place here; your version is kept as a copy named “%1-副本”.</translation>
    </message>
    <message>
        <source>an answer that could not be read</source>
        <translation type="vanished">an answer that could not be read</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Your cloud space is full. Delete drafts from the cloud or switch their sync off to make room.</source>
        <translation>Your cloud space is full. Delete drafts from the cloud or switch their sync off to make room.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A draft was changed on another device while you changed it here. Your version is kept as a copy ending in “-副本” and uploaded; the cloud&apos;s version can be downloaded from the draft.</source>
        <translation>A draft was changed on another device while you changed it here. Your version is kept as a copy ending in “-副本” and uploaded; the cloud&apos;s version can be downloaded from the draft.</translation>
    </message>
</context>
<context>
    <name>CodeButton</name>
    <message>
        <location filename="../qml/account/CodeButton.qml" line="+22"/>
        <source>Sending…</source>
        <translation>Sending…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resend (%1 s)</source>
        <translation>Resend (%1 s)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resend code</source>
        <translation>Resend code</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Get code</source>
        <translation>Get code</translation>
    </message>
</context>
<context>
    <name>ColourCard</name>
    <message>
        <location filename="../qml/draw/panels/ColourCard.qml" line="+38"/>
        <source>The colour card file could not be read. It was set aside and an empty card started.</source>
        <translation>The colour card file could not be read. It was set aside and an empty card started.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The colour card could not be saved.</source>
        <translation>The colour card could not be saved.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The colour card is full: remove a colour first.</source>
        <translation>The colour card is full: remove a colour first.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Colour card</source>
        <translation>Colour card</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Add colours here to keep them for every draft.</source>
        <translation>Add colours here to keep them for every draft.</translation>
    </message>
</context>
<context>
    <name>ColourPanel</name>
    <message>
        <location filename="../qml/draw/panels/ColourPanel.qml" line="+236"/>
        <source>Back colour</source>
        <translation>Back colour</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Fore colour</source>
        <translation>Fore colour</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Swap fore and back colour</source>
        <translation>Swap fore and back colour</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Pick a colour from the window</source>
        <translation>Pick a colour from the window</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Square</source>
        <translation>Square</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Triangle</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disc</source>
        <translation>Disc</translation>
    </message>
    <message>
        <location line="+135"/>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Recent colours</source>
        <translation>Recent colours</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Colours you paint with appear here.</source>
        <translation>Colours you paint with appear here.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Colour space</source>
        <translation>Colour space</translation>
    </message>
</context>
<context>
    <name>CourseDetailState</name>
    <message>
        <location filename="../qml/course/CourseDetailState.qml" line="+41"/>
        <source>This course cannot be found.</source>
        <translation>This course cannot be found.</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>The server&apos;s answer could not be read.</source>
        <translation>The server&apos;s answer could not be read.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Please complete the security check, then try again.</source>
        <translation>Please complete the security check, then try again.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The server refused the request (%1).</source>
        <translation>The server refused the request (%1).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The server cannot be reached. Check the network connection and try again. (%1)</source>
        <translation>The server cannot be reached. Check the network connection and try again. (%1)</translation>
    </message>
</context>
<context>
    <name>CourseDetailWindow</name>
    <message>
        <location filename="../qml/window/CourseDetailWindow.qml" line="+21"/>
        <location line="+76"/>
        <source>Course</source>
        <translation>Course</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>%1 learned · %2 praised · %3 collected</source>
        <translation>%1 learned · %2 praised · %3 collected</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Praised</source>
        <translation>Praised</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Praise</source>
        <translation>Praise</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Collected</source>
        <translation>Collected</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Collect</source>
        <translation>Collect</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Sign in to see this course.</source>
        <translation>Sign in to see this course.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Loading the course…</source>
        <translation>Loading the course…</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>This course&apos;s video is not available.</source>
        <translation>This course&apos;s video is not available.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>This course has no introduction yet.</source>
        <translation>This course has no introduction yet.</translation>
    </message>
</context>
<context>
    <name>CourseVideo</name>
    <message>
        <location filename="../qml/course/CourseVideo.qml" line="+55"/>
        <source>The video cannot be played: %1</source>
        <translation>The video cannot be played: %1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>CrashController</name>
    <message>
        <location filename="../src/controller/CrashController.cpp" line="+116"/>
        <source>升级日志上传失败</source>
        <translation>The update logs could not be uploaded</translation>
    </message>
    <message>
        <location line="+259"/>
        <source>升级日志目录不存在</source>
        <translation>The update log folder does not exist</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>升级日志临时目录创建失败</source>
        <translation>The temporary folder for the update logs could not be made</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>最近 7 天没有升级日志</source>
        <translation>There are no update logs from the last 7 days</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>升级日志压缩失败</source>
        <translation>The update logs could not be compressed</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>OSS凭证获取失败</source>
        <translation>The upload permission could not be obtained</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>升级日志文件上传失败</source>
        <translation>The update log file could not be uploaded</translation>
    </message>
</context>
<context>
    <name>CrashHelpPrompt</name>
    <message>
        <location filename="../qml/home/CrashHelpPrompt.qml" line="+27"/>
        <source>需要帮助？</source>
        <translation>Need help?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>官方客服微信：%1
官方客服 QQ：%2</source>
        <translation>Support on WeChat: %1
Support on QQ: %2</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>检测到软件在短时间内多次异常退出。请联系官方客服，我们将协助您进一步排查。

官方客服微信：%1
官方客服 QQ：%2</source>
        <translation>The program closed unexpectedly several times in a short while. Please contact our support; we will help you find the cause.

Support on WeChat: %1
Support on QQ: %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>检测到软件上次可能因显卡驱动异常退出，建议升级显卡驱动后重试。</source>
        <translation>The program may have closed last time because of a graphics driver fault. Please update the graphics driver and try again.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>稍后联系</source>
        <translation>Contact later</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>稍后处理</source>
        <translation>Later</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>复制客服联系方式</source>
        <translation>Copy the support contacts</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>查看如何升级驱动</source>
        <translation>How to update the driver</translation>
    </message>
</context>
<context>
    <name>CrashWindow</name>
    <message>
        <location filename="../qml/window/CrashWindow.qml" line="+28"/>
        <source>Orvina closed unexpectedly</source>
        <translation>Orvina closed unexpectedly</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Orvina closed unexpectedly last time</source>
        <translation>Orvina closed unexpectedly last time</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>A crash report was saved. Sending it helps us find and fix the cause. It holds technical details about Orvina and this computer; your drawings are not part of it. Nothing is sent unless you choose to.</source>
        <translation>A crash report was saved. Sending it helps us find and fix the cause. It holds technical details about Orvina and this computer; your drawings are not part of it. Nothing is sent unless you choose to.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No crash report was saved this time. You can go on working.</source>
        <translation>No crash report was saved this time. You can go on working.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Report: %1</source>
        <translation>Report: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Also send Orvina&apos;s recent logs and the update logs</source>
        <translation>Also send Orvina&apos;s recent logs and the update logs</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Don&apos;t send</source>
        <translation>Don&apos;t send</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Send report and continue</source>
        <translation>Send report and continue</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>DataFolderSection</name>
    <message>
        <location filename="../qml/settings/DataFolderSection.qml" line="+60"/>
        <source>草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。</source>
        <translation>Drafts cannot be stored in the program&apos;s installation folder or a folder inside it. Please choose another place.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>请选择当前目录之外的文件夹作为保存位置!</source>
        <translation>Please choose a folder other than the current one as the storage place!</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>目标目录已存在，请选择其他位置</source>
        <translation>The target folder already exists. Please choose another place</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>There is not enough free space there for the data.</source>
        <translation>There is not enough free space there for the data.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Choose where Orvina keeps its data</source>
        <translation>Choose where Orvina keeps its data</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Drafts, brushes, settings and logs are kept in this folder.</source>
        <translation>Drafts, brushes, settings and logs are kept in this folder.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Move to another folder…</source>
        <translation>Move to another folder…</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Checking the free space…</source>
        <translation>Checking the free space…</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>检测到目标位置已存在有效数据，是否直接应用该路径并重启？</source>
        <translation>The chosen place already holds valid data. Use that place as it is and restart?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina closes now and moves the data to
%1
when it starts again. This can take a while for many drafts. Save your open drafts first.</source>
        <translation>Orvina closes now and moves the data to
%1
when it starts again. This can take a while for many drafts. Save your open drafts first.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Use it and restart</source>
        <translation>Use it and restart</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Close and move</source>
        <translation>Close and move</translation>
    </message>
</context>
<context>
    <name>DeskFileGrid</name>
    <message>
        <location filename="../qml/desk/DeskFileGrid.qml" line="+64"/>
        <source>Newest first</source>
        <translation>Newest first</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Oldest first</source>
        <translation>Oldest first</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>By name</source>
        <translation>By name</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Choose a file to download, rename, move or delete it</source>
        <translation>Choose a file to download, rename, move or delete it</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Pictures are downloaded into %1 — choose another folder</source>
        <translation>Pictures are downloaded into %1 — choose another folder</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Move to folder</source>
        <translation>Move to folder</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+122"/>
        <source>Show more</source>
        <translation>Show more</translation>
    </message>
</context>
<context>
    <name>DeskFolderList</name>
    <message>
        <location filename="../qml/desk/DeskFolderList.qml" line="+69"/>
        <source>Folder actions</source>
        <translation>Folder actions</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Move up</source>
        <translation>Move up</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move down</source>
        <translation>Move down</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>DeskTopBar</name>
    <message>
        <location filename="../qml/desk/DeskTopBar.qml" line="+41"/>
        <source>Search files</source>
        <translation>Search files</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>New folder</source>
        <translation>New folder</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Upload pictures</source>
        <translation>Upload pictures</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Upload drafts</source>
        <translation>Upload drafts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upload leaf brushes</source>
        <translation>Upload leaf brushes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Upload brushes</source>
        <translation>Upload brushes</translation>
    </message>
</context>
<context>
    <name>DeskUploads</name>
    <message>
        <location filename="../qml/desk/DeskUploads.qml" line="+56"/>
        <source>%1 of %2 brushes uploaded.</source>
        <translation>%1 of %2 brushes uploaded.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 of %2 drafts uploaded.</source>
        <translation>%1 of %2 drafts uploaded.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 of %2 pictures uploaded.</source>
        <translation>%1 of %2 pictures uploaded.</translation>
    </message>
</context>
<context>
    <name>DeveloperWindow</name>
    <message>
        <location filename="../qml/window/DeveloperWindow.qml" line="+25"/>
        <source>Developer options</source>
        <translation>Developer options</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Version and device</source>
        <translation>Version and device</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device id</source>
        <translation>Device id</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Machine</source>
        <translation>Machine</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>User id</source>
        <translation>User id</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Graphics and engine</source>
        <translation>Graphics and engine</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Servers</source>
        <translation>Servers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>API</source>
        <translation>API</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Web content</source>
        <translation>Web content</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Log folder</source>
        <translation>Log folder</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Full engine log (until Orvina ends)</source>
        <translation>Full engine log (until Orvina ends)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Open log folder</source>
        <translation>Open log folder</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Empty today&apos;s log</source>
        <translation>Empty today&apos;s log</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Undo cache</source>
        <translation>Undo cache</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Empty the undo cache</source>
        <translation>Empty the undo cache</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Test tools…</source>
        <translation>Test tools…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>About Qt</source>
        <translation>About Qt</translation>
    </message>
</context>
<context>
    <name>Draw</name>
    <message>
        <location filename="../qml/draw/Draw.qml" line="+125"/>
        <location line="+344"/>
        <source>Canvas</source>
        <translation>Canvas</translation>
    </message>
    <message>
        <location line="-319"/>
        <source>No draft was chosen.</source>
        <translation>No draft was chosen.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>This draft cannot be found. It may have been deleted or moved.</source>
        <translation>This draft cannot be found. It may have been deleted or moved.</translation>
    </message>
    <message>
        <location line="+23"/>
        <location line="+1"/>
        <location line="+47"/>
        <location line="+36"/>
        <source>The draft could not be opened.</source>
        <translation>The draft could not be opened.</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Its recorded painting process can rebuild it as a new draft beside it; the damaged draft stays as it is.</source>
        <translation>Its recorded painting process can rebuild it as a new draft beside it; the damaged draft stays as it is.</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>A new draft can be rescued from its layers, without its history.</source>
        <translation>A new draft can be rescued from its layers, without its history.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>“%1” was added to your drafts.</source>
        <translation>“%1” was added to your drafts.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nothing could be rescued from this draft: it holds no layer pictures that can be read.</source>
        <translation>Nothing could be rescued from this draft: it holds no layer pictures that can be read.</translation>
    </message>
    <message>
        <location line="+200"/>
        <source>frames</source>
        <translation>frames</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>There is no text to place.</source>
        <translation>There is no text to place.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>This picture cannot be read:</source>
        <translation>This picture cannot be read:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The copied picture cannot be read.</source>
        <translation>The copied picture cannot be read.</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>This filter cannot be used on the current layer.</source>
        <translation>This filter cannot be used on the current layer.</translation>
    </message>
    <message>
        <location line="+39"/>
        <location line="+4"/>
        <source>Nothing was recorded: the recording was too short or no microphone answered.</source>
        <translation>Nothing was recorded: the recording was too short or no microphone answered.</translation>
    </message>
    <message>
        <location line="+186"/>
        <source>The export was cancelled.</source>
        <translation>The export was cancelled.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The export failed.</source>
        <translation>The export failed.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The pen reports no pressure. Check the tablet setting.</source>
        <translation>The pen reports no pressure. Check the tablet setting.</translation>
    </message>
    <message>
        <location line="+228"/>
        <source>Brushes</source>
        <translation>Brushes</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Navigator</source>
        <translation>Navigator</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reference images</source>
        <translation>Reference images</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Layers</source>
        <translation>Layers</translation>
    </message>
    <message>
        <location line="+131"/>
        <source>Loading the brushes…</source>
        <translation>Loading the brushes…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repairing the draft…</source>
        <translation>Repairing the draft…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Opening the draft…</source>
        <translation>Opening the draft…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Saving…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exporting…</source>
        <translation>Exporting…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Closing the draft…</source>
        <translation>Closing the draft…</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+196"/>
        <location line="+17"/>
        <location line="+40"/>
        <location line="+97"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="-242"/>
        <source>Orvina stopped responding for a while. Save your work now to keep it safe.</source>
        <translation>Orvina stopped responding for a while. Save your work now to keep it safe.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Don&apos;t show again</source>
        <translation>Don&apos;t show again</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+46"/>
        <location line="+180"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="-158"/>
        <source>Save the changes to this draft before going back?</source>
        <translation>Save the changes to this draft before going back?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Don&apos;t save</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The repair stopped short, so this draft was not changed. What the canvas shows can be kept as a new draft beside it.</source>
        <translation>The repair stopped short, so this draft was not changed. What the canvas shows can be kept as a new draft beside it.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep as a new draft</source>
        <translation>Keep as a new draft</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Repair into a new draft</source>
        <translation>Repair into a new draft</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+96"/>
        <source>Go back</source>
        <translation>Go back</translation>
    </message>
    <message>
        <location line="-78"/>
        <source>Repair this draft? Its layers are drawn again from its recorded painting process, which can take a while.</source>
        <translation>Repair this draft? Its layers are drawn again from its recorded painting process, which can take a while.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repair</source>
        <translation>Repair</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Export the draft package</source>
        <translation>Export the draft package</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export the frames into a new folder</source>
        <translation>Export the frames into a new folder</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Folder of numbered PNG pictures (*)</source>
        <translation>Folder of numbered PNG pictures (*)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draft package</source>
        <translation>Draft package</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1% (%2 × %3 px)</source>
        <translation>%1% (%2 × %3 px)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Place an image</source>
        <translation>Place an image</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Place</source>
        <translation>Place</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Rescue a copy</source>
        <translation>Rescue a copy</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>This export is not available yet.</source>
        <translation>This export is not available yet.</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>The brush “%1” of this key is no longer in the library.</source>
        <translation>The brush “%1” of this key is no longer in the library.</translation>
    </message>
</context>
<context>
    <name>DrawCanvasOffers</name>
    <message>
        <location filename="../qml/draw/DrawCanvasOffers.qml" line="+51"/>
        <source>Turn off symmetry</source>
        <translation>Turn off symmetry</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Turn off guides</source>
        <translation>Turn off guides</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset rotation</source>
        <translation>Reset rotation</translation>
    </message>
</context>
<context>
    <name>DrawCanvasSizeBar</name>
    <message>
        <location filename="../qml/draw/DrawCanvasSizeBar.qml" line="+49"/>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Keep ratio</source>
        <translation>Keep ratio</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Snap</source>
        <translation>Snap</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DrawGradientStops</name>
    <message>
        <location filename="../qml/draw/DrawGradientStops.qml" line="+127"/>
        <source>Remove stop</source>
        <translation>Remove stop</translation>
    </message>
</context>
<context>
    <name>DrawListEditor</name>
    <message>
        <location filename="../qml/draw/DrawListEditor.qml" line="+116"/>
        <source>Move up</source>
        <translation>Move up</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Move down</source>
        <translation>Move down</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Done</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>DrawMessageDialog</name>
    <message>
        <location filename="../qml/draw/DrawMessageDialog.qml" line="+12"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DrawQuickMenu</name>
    <message>
        <location filename="../qml/draw/DrawQuickMenu.qml" line="+26"/>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide or show the panels</source>
        <translation>Hide or show the panels</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset the view</source>
        <translation>Reset the view</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip horizontally</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>The quick menu&apos;s file could not be read. It was set aside and the quick menu starts as it comes.</source>
        <translation>The quick menu&apos;s file could not be read. It was set aside and the quick menu starts as it comes.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The quick menu could not be saved.</source>
        <translation>The quick menu could not be saved.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Quick menu</source>
        <translation>Quick menu</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Edit quick menu…</source>
        <translation>Edit quick menu…</translation>
    </message>
</context>
<context>
    <name>DrawResourceCheck</name>
    <message>
        <location filename="../qml/draw/DrawResourceCheck.qml" line="+16"/>
        <source>您当前的可用内存不足，请尝试关闭其他程序再试！</source>
        <translation>There is not enough free memory. Please close other programs and try again!</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！</source>
        <translation>The disk (%1) is short of space. Please make sure it has enough free space and try again!</translation>
    </message>
</context>
<context>
    <name>DrawTextPanel</name>
    <message>
        <location filename="../qml/draw/DrawTextPanel.qml" line="+155"/>
        <source>Type the text to place</source>
        <translation>Type the text to place</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Size in canvas pixels</source>
        <translation>Size in canvas pixels</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Bold</source>
        <translation>Bold</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Italic</source>
        <translation>Italic</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vertical</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Centre</source>
        <translation>Centre</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Spacing</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Opacity</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The colour panel&apos;s colour</source>
        <translation>The colour panel&apos;s colour</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Place</source>
        <translation>Place</translation>
    </message>
</context>
<context>
    <name>DrawThemeManager</name>
    <message>
        <location filename="../qml/component/DrawThemeManager.qml" line="+200"/>
        <source>The theme could not be saved.</source>
        <translation>The theme could not be saved.</translation>
    </message>
</context>
<context>
    <name>DrawToolBar</name>
    <message>
        <location filename="../qml/draw/DrawToolBar.qml" line="+78"/>
        <source>The tool bar&apos;s file could not be read. It was set aside and the tool bar starts as it comes.</source>
        <translation>The tool bar&apos;s file could not be read. It was set aside and the tool bar starts as it comes.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The tool bar could not be saved.</source>
        <translation>The tool bar could not be saved.</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Customize tool bar…</source>
        <translation>Customize tool bar…</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Tool bar</source>
        <translation>Tool bar</translation>
    </message>
</context>
<context>
    <name>DrawToolOptions</name>
    <message>
        <location filename="../qml/draw/DrawToolOptions.qml" line="+138"/>
        <source>Guide colour</source>
        <translation>Guide colour</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>Symmetry</source>
        <translation>Symmetry</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vertical</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Both</source>
        <translation>Both</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+239"/>
        <source>Radial</source>
        <translation>Radial</translation>
    </message>
    <message>
        <location line="-238"/>
        <source>Mandala</source>
        <translation>Mandala</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Fill the outline</source>
        <translation>Fill the outline</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Erase inside the outline</source>
        <translation>Erase inside the outline</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Pinch</source>
        <translation>Pinch</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inflate</source>
        <translation>Inflate</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shrink</source>
        <translation>Shrink</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Twirl right</source>
        <translation>Twirl right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Twirl left</source>
        <translation>Twirl left</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+289"/>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <location line="-282"/>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+100"/>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location line="-99"/>
        <location line="+105"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="-94"/>
        <location line="+176"/>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <location line="-175"/>
        <location line="+176"/>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <location line="-175"/>
        <source>Lasso</source>
        <translation>Lasso</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+175"/>
        <source>Polygon</source>
        <translation>Polygon</translation>
    </message>
    <message>
        <location line="-174"/>
        <source>Magic wand</source>
        <translation>Magic wand</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection brush</source>
        <translation>Selection brush</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+95"/>
        <location line="+42"/>
        <source>Tolerance</source>
        <translation>Tolerance</translation>
    </message>
    <message>
        <location line="-130"/>
        <source>Invert</source>
        <translation>Invert</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Deselect</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Transform</source>
        <translation>Transform</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Uniform</source>
        <translation>Uniform</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Free</source>
        <translation>Free</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distort</source>
        <translation>Distort</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mesh</source>
        <translation>Mesh</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Onto a new layer</source>
        <translation>Onto a new layer</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Flip horizontally</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Flip vertically</source>
        <translation>Flip vertically</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Current layer</source>
        <translation>Current layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reference layer</source>
        <translation>Reference layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All layers</source>
        <translation>All layers</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Expand</source>
        <translation>Expand</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Anti-alias</source>
        <translation>Anti-alias</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Linear</source>
        <translation>Linear</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Sides</source>
        <translation>Sides</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>One-point perspective</source>
        <translation>One-point perspective</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Two-point perspective</source>
        <translation>Two-point perspective</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Three-point perspective</source>
        <translation>Three-point perspective</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Isometric</source>
        <translation>Isometric</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Snap</source>
        <translation>Snap</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Opacity</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Thickness</source>
        <translation>Thickness</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Reset rotation</source>
        <translation>Reset rotation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Current layer only</source>
        <translation>Current layer only</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Upright</source>
        <translation>Upright</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zoom in</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom out</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fit</source>
        <translation>Fit</translation>
    </message>
</context>
<context>
    <name>DrawTopBar</name>
    <message>
        <location filename="../qml/draw/DrawTopBar.qml" line="+31"/>
        <source>PNG image</source>
        <translation>PNG image</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>JPEG image</source>
        <translation>JPEG image</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TIFF image</source>
        <translation>TIFF image</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PDF document</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Photoshop document (PSD)</source>
        <translation>Photoshop document (PSD)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draft package (.orv)</source>
        <translation>Draft package (.orv)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Animated GIF</source>
        <translation>Animated GIF</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Image sequence (PNG)</source>
        <translation>Image sequence (PNG)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MP4 video (H.264)</source>
        <translation>MP4 video (H.264)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuickTime video (MOV)</source>
        <translation>QuickTime video (MOV)</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Back to drafts</source>
        <translation>Back to drafts</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Reset view</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Hide panels</source>
        <translation>Hide panels</translation>
    </message>
    <message>
        <location line="-136"/>
        <source>Save and close</source>
        <translation>Save and close</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 (for animations)</source>
        <translation>%1 (for animations)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Publish as a work</source>
        <translation>Publish as a work</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Place an image</source>
        <translation>Place an image</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Flip canvas horizontally</source>
        <translation>Flip canvas horizontally</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Flip canvas vertically</source>
        <translation>Flip canvas vertically</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Canvas size</source>
        <translation>Canvas size</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Filters</source>
        <translation>Filters</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Hide the frames</source>
        <translation>Hide the frames</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Frames (make a GIF)</source>
        <translation>Frames (make a GIF)</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Repair the draft from its painting process</source>
        <translation>Repair the draft from its painting process</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>FilterCurves</name>
    <message>
        <location filename="../qml/draw/panels/FilterCurves.qml" line="+79"/>
        <source>All channels</source>
        <translation>All channels</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <location line="+115"/>
        <source>Reset curve</source>
        <translation>Reset curve</translation>
    </message>
</context>
<context>
    <name>FilterPanel</name>
    <message>
        <location filename="../qml/draw/panels/FilterPanel.qml" line="+32"/>
        <source>Hue and saturation</source>
        <translation>Hue and saturation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colour balance</source>
        <translation>Colour balance</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Curves</source>
        <translation>Curves</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gradient map</source>
        <translation>Gradient map</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invert colours</source>
        <translation>Invert colours</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brightness to transparency</source>
        <translation>Brightness to transparency</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gaussian blur</source>
        <translation>Gaussian blur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Motion blur</source>
        <translation>Motion blur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Perspective blur</source>
        <translation>Perspective blur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Noise</source>
        <translation>Noise</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sharpen</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bloom</source>
        <translation>Bloom</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grain</source>
        <translation>Grain</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mosaic</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Halftone</source>
        <translation>Halftone</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dispersion</source>
        <translation>Dispersion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Oil paint</source>
        <translation>Oil paint</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Emboss</source>
        <translation>Emboss</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find edges</source>
        <translation>Find edges</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Glitch</source>
        <translation>Glitch</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation>Outline</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Passes</source>
        <translation>Passes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line width</source>
        <translation>Line width</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spacing</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lines only</source>
        <translation>Lines only</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coloured grid</source>
        <translation>Coloured grid</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+7"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+12"/>
        <location line="+5"/>
        <location line="+7"/>
        <location line="+9"/>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <location line="-41"/>
        <source>Colourful</source>
        <translation>Colourful</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lighten</source>
        <translation>Lighten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spread</source>
        <translation>Spread</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cell size</source>
        <translation>Cell size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sharpness</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Shadows: cyan – red</source>
        <translation>Shadows: cyan – red</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shadows: magenta – green</source>
        <translation>Shadows: magenta – green</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shadows: yellow – blue</source>
        <translation>Shadows: yellow – blue</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Midtones: cyan – red</source>
        <translation>Midtones: cyan – red</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Midtones: magenta – green</source>
        <translation>Midtones: magenta – green</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Midtones: yellow – blue</source>
        <translation>Midtones: yellow – blue</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Highlights: cyan – red</source>
        <translation>Highlights: cyan – red</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Highlights: magenta – green</source>
        <translation>Highlights: magenta – green</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Highlights: yellow – blue</source>
        <translation>Highlights: yellow – blue</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep brightness</source>
        <translation>Keep brightness</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance</source>
        <translation>Distance</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Radius</source>
        <translation>Radius</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Style</source>
        <translation>Style</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fine</source>
        <translation>Fine</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cloudy</source>
        <translation>Cloudy</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rough</source>
        <translation>Rough</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>One colour</source>
        <translation>One colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blend with the layer</source>
        <translation>Blend with the layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frequency</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turbulence</source>
        <translation>Turbulence</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Dot size</source>
        <translation>Dot size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shape</source>
        <translation>Shape</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Dots</source>
        <translation>Dots</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lines</source>
        <translation>Lines</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Squares</source>
        <translation>Squares</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Band height</source>
        <translation>Band height</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <location line="+169"/>
        <location line="+170"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="-102"/>
        <source>Colours</source>
        <translation>Colours</translation>
    </message>
    <message>
        <location line="+67"/>
        <source>This filter has no settings. Apply it or cancel.</source>
        <translation>This filter has no settings. Apply it or cancel.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Show the original</source>
        <translation>Show the original</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Paint the filter with the brush</source>
        <translation>Paint the filter with the brush</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Gradient colour</source>
        <translation>Gradient colour</translation>
    </message>
</context>
<context>
    <name>FixDataWindow</name>
    <message>
        <location filename="../qml/window/FixDataWindow.qml" line="+21"/>
        <source>草稿数据修复</source>
        <translation>Repair draft data</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>设置不可用</source>
        <translation>Settings unavailable</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>草稿数据修复完成，需要重新启动软件以完成修复。</source>
        <translation>The draft data has been repaired. Restart the program to complete the repair.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿数据修复失败，请联系客服处理。</source>
        <translation>The draft data could not be repaired. Please contact support.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在修复草稿数据，请稍候…</source>
        <translation>Repairing the draft data, please wait…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>立刻重启</source>
        <translation>Restart now</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>确认</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FolderColumn</name>
    <message>
        <location filename="../qml/home/FolderColumn.qml" line="+124"/>
        <source>Folders</source>
        <translation>Folders</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Restore drafts from draft folders on the disk</source>
        <translation>Restore drafts from draft folders on the disk</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>New folder in the chosen folder</source>
        <translation>New folder in the chosen folder</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Recycle bin</source>
        <translation>Recycle bin</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>New folder inside</source>
        <translation>New folder inside</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Rename…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move to folder…</source>
        <translation>Move to folder…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete from the cloud…</source>
        <translation>Delete from the cloud…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Move to recycle bin</source>
        <translation>Move to recycle bin</translation>
    </message>
</context>
<context>
    <name>FolderPickerDialog</name>
    <message>
        <location filename="../qml/home/FolderPickerDialog.qml" line="+102"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FolderTransferWindow</name>
    <message>
        <location filename="../qml/window/FolderTransferWindow.qml" line="+25"/>
        <source>迁移存储路径</source>
        <translation>Move the storage place</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>设置不可用</source>
        <translation>Settings unavailable</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>迁移失败</source>
        <translation>Move failed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>已完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在迁移数据，请勿关闭软件</source>
        <translation>Moving the data. Please do not close the program</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Your data now lives in the new folder. Restart Orvina to go on working.</source>
        <translation>Your data now lives in the new folder. Restart Orvina to go on working.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Your data stays where it was.</source>
        <translation>Your data stays where it was.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>完成</source>
        <translation>Finish</translation>
    </message>
</context>
<context>
    <name>FrameStripPanel</name>
    <message>
        <location filename="../qml/draw/panels/FrameStripPanel.qml" line="+473"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Loop</source>
        <translation>Loop</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Once</source>
        <translation>Once</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Twice</source>
        <translation>Twice</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>3 times</source>
        <translation>3 times</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>How often the preview plays</source>
        <translation>How often the preview plays</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add a frame</source>
        <translation>Add a frame</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add a frame of the layers shown now</source>
        <translation>Add a frame of the layers shown now</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Delete the frame</source>
        <translation>Delete the frame</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Move the frame earlier</source>
        <translation>Move the frame earlier</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Move the frame later</source>
        <translation>Move the frame later</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use as the cover</source>
        <translation>Use as the cover</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Light table</source>
        <translation>Light table</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Light table opacity %1%</source>
        <translation>Light table opacity %1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+528"/>
        <source>Import a sound</source>
        <translation>Import a sound</translation>
    </message>
    <message>
        <location line="-521"/>
        <source>Stop recording</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Record a sound</source>
        <translation>Record a sound</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Saving the recording…</source>
        <translation>Saving the recording…</translation>
    </message>
    <message numerus="yes">
        <location line="+8"/>
        <source>%n frame(s)</source>
        <translation>
            <numerusform>%n frame</numerusform>
            <numerusform>%n frames</numerusform>
        </translation>
    </message>
    <message>
        <location line="+124"/>
        <source>Sound %1</source>
        <translation>Sound %1</translation>
    </message>
    <message>
        <location line="+235"/>
        <source>Split at the play position</source>
        <translation>Split at the play position</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Rename…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Volume…</source>
        <translation>Volume…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</source>
        <translation>Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</translation>
    </message>
</context>
<context>
    <name>GifExportChoices</name>
    <message>
        <location filename="../qml/draw/GifExportChoices.qml" line="+22"/>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Standard (faster)</source>
        <translation>Standard (faster)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>High (slower)</source>
        <translation>High (slower)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Playback</source>
        <translation>Playback</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Loop forever</source>
        <translation>Loop forever</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play once</source>
        <translation>Play once</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Dither</source>
        <translation>Dither</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mixes neighbouring colours: smoother gradients, a grainier picture</source>
        <translation>Mixes neighbouring colours: smoother gradients, a grainier picture</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Watermark</source>
        <translation>Watermark</translation>
    </message>
</context>
<context>
    <name>GradientMapPresets</name>
    <message>
        <location filename="../qml/draw/panels/GradientMapPresets.qml" line="+41"/>
        <source>The gradient map file could not be read. It was set aside and an empty list started.</source>
        <translation>The gradient map file could not be read. It was set aside and an empty list started.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The gradient maps could not be saved.</source>
        <translation>The gradient maps could not be saved.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The list of gradient maps is full: remove one first.</source>
        <translation>The list of gradient maps is full: remove one first.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>My gradient maps</source>
        <translation>My gradient maps</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Save a gradient to use it again in any draft.</source>
        <translation>Save a gradient to use it again in any draft.</translation>
    </message>
</context>
<context>
    <name>HelpSection</name>
    <message>
        <location filename="../qml/settings/HelpSection.qml" line="+62"/>
        <source>Sending the program&apos;s logs…</source>
        <translation>Sending the program&apos;s logs…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The program&apos;s logs were sent. Thank you.</source>
        <translation>The program&apos;s logs were sent. Thank you.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The logs were not sent: %1</source>
        <translation>The logs were not sent: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sending the update logs…</source>
        <translation>Sending the update logs…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The update logs were sent. Thank you.</source>
        <translation>The update logs were sent. Thank you.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The update logs were not sent: %1</source>
        <translation>The update logs were not sent: %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Show more</source>
        <translation>Show more</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>No messages.</source>
        <translation>No messages.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Send logs</source>
        <translation>Send logs</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>When something went wrong, Orvina&apos;s recent log files and the update helper&apos;s logs of the last seven days help the maker find out why. They hold technical details of Orvina and this computer; your drawings are not part of them.</source>
        <translation>When something went wrong, Orvina&apos;s recent log files and the update helper&apos;s logs of the last seven days help the maker find out why. They hold technical details of Orvina and this computer; your drawings are not part of them.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>I agree that Orvina&apos;s logs are sent to the maker when I send them here or the maker asks for them</source>
        <translation>I agree that Orvina&apos;s logs are sent to the maker when I send them here or the maker asks for them</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Send the program&apos;s logs</source>
        <translation>Send the program&apos;s logs</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Send the update logs</source>
        <translation>Send the update logs</translation>
    </message>
</context>
<context>
    <name>HomeMessageDialog</name>
    <message>
        <location filename="../qml/home/HomeMessageDialog.qml" line="+57"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <location filename="../qml/home/HomeScreen.qml" line="+54"/>
        <source>Recycle bin</source>
        <translation>Recycle bin</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+38"/>
        <location line="+91"/>
        <source>Drafts</source>
        <translation>Drafts</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>Folder, %n item(s)</source>
        <translation>
            <numerusform>Folder, %n item</numerusform>
            <numerusform>Folder, %n items</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+4"/>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>%1 × %2 px · %3</source>
        <translation>%1 × %2 px · %3</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Changed %1</source>
        <translation>Changed %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Deleted %1</source>
        <translation>Deleted %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Created %1</source>
        <translation>Created %1</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+23"/>
        <source>This draft no longer exists.</source>
        <translation>This draft no longer exists.</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>“%1” cannot be opened: its files are missing or damaged. “Rescue a copy…” in its menu makes a new draft of its layers.</source>
        <translation>“%1” cannot be opened: its files are missing or damaged. “Rescue a copy…” in its menu makes a new draft of its layers.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The drawing screen could not be opened.</source>
        <translation>The drawing screen could not be opened.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>“%1” cannot be played: its files are missing or damaged.</source>
        <translation>“%1” cannot be played: its files are missing or damaged.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The time-lapse could not be opened.</source>
        <translation>The time-lapse could not be opened.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>The canvas could not be created. Check that the data folder has free space.</source>
        <translation>The canvas could not be created. Check that the data folder has free space.</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>These files could not be read as pictures: %1</source>
        <translation>These files could not be read as pictures: %1</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>1 draft was restored.</source>
        <translation>1 draft was restored.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 drafts were restored.</source>
        <translation>%1 drafts were restored.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>These folders could not be restored as drafts: %1</source>
        <translation>These folders could not be restored as drafts: %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Importing %1…</source>
        <translation>Importing %1…</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Exporting to %1…</source>
        <translation>Exporting to %1…</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+2"/>
        <source>Repair</source>
        <translation>Repair</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>“%1” is drawn again from its recorded painting process. Layers that still read whole are kept; a draft that cannot be opened is rebuilt as a new draft beside it and stays as it is.</source>
        <translation>“%1” is drawn again from its recorded painting process. Layers that still read whole are kept; a draft that cannot be opened is rebuilt as a new draft beside it and stays as it is.</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+2"/>
        <source>Rescue a copy</source>
        <translation>Rescue a copy</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>A new draft is made from the layers of “%1”, without its history. The draft itself stays as it is.</source>
        <translation>A new draft is made from the layers of “%1”, without its history. The draft itself stays as it is.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Rescuing…</source>
        <translation>Rescuing…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nothing could be rescued from “%1”: it holds no layer pictures that can be read.</source>
        <translation>Nothing could be rescued from “%1”: it holds no layer pictures that can be read.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>“%1” was added to your drafts.</source>
        <translation>“%1” was added to your drafts.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The draft package could not be written to %1. Check that the folder can be written to and has free space.</source>
        <translation>The draft package could not be written to %1. Check that the folder can be written to and has free space.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The package held no draft that could be imported.</source>
        <translation>The package held no draft that could be imported.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Rename folder</source>
        <translation>Rename folder</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rename draft</source>
        <translation>Rename draft</translation>
    </message>
    <message numerus="yes">
        <location line="+28"/>
        <source>Move %n draft(s) to</source>
        <translation>
            <numerusform>Move %n draft to</numerusform>
            <numerusform>Move %n drafts to</numerusform>
        </translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+15"/>
        <source>Move here</source>
        <translation>Move here</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>The drafts could not be moved.</source>
        <translation>The drafts could not be moved.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Move “%1” into</source>
        <translation>Move “%1” into</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The folder could not be moved.</source>
        <translation>The folder could not be moved.</translation>
    </message>
    <message numerus="yes">
        <location line="+11"/>
        <source>Copy %n draft(s) to</source>
        <translation>
            <numerusform>Copy %n draft to</numerusform>
            <numerusform>Copy %n drafts to</numerusform>
        </translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Copy here</source>
        <translation>Copy here</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Copying…</source>
        <translation>Copying…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The drafts could not be copied.</source>
        <translation>The drafts could not be copied.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Keep in the cloud</source>
        <translation>Keep in the cloud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete from the cloud too</source>
        <translation>Delete from the cloud too</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The drafts could not be moved to the recycle bin.</source>
        <translation>The drafts could not be moved to the recycle bin.</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+30"/>
        <location line="+519"/>
        <source>Move to recycle bin</source>
        <translation>Move to recycle bin</translation>
    </message>
    <message numerus="yes">
        <location line="-548"/>
        <source>%n of the drafts going to the recycle bin are also in your cloud. Keep their cloud copies, or delete them from the cloud as well? Deleted there, they are gone from your other devices too.</source>
        <translation>
            <numerusform>%n of the drafts going to the recycle bin is also in your cloud. Keep its cloud copy, or delete it from the cloud as well? Deleted there, it is gone from your other devices too.</numerusform>
            <numerusform>%n of the drafts going to the recycle bin are also in your cloud. Keep their cloud copies, or delete them from the cloud as well? Deleted there, they are gone from your other devices too.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+2"/>
        <source>Delete from the cloud</source>
        <translation>Delete from the cloud</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>“%1” is only in your cloud. It is deleted there with everything in it, and so from your other devices too.</source>
        <translation>“%1” is only in your cloud. It is deleted there with everything in it, and so from your other devices too.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The folder could not be moved to the recycle bin.</source>
        <translation>The folder could not be moved to the recycle bin.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Move folder to recycle bin</source>
        <translation>Move folder to recycle bin</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” and everything in it go to the recycle bin, where they can be recovered.</source>
        <translation>“%1” and everything in it go to the recycle bin, where they can be recovered.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>It is also in your cloud. Keep the cloud copy, or delete it from the cloud as well? Deleted there, it is gone from your other devices too.</source>
        <translation>It is also in your cloud. Keep the cloud copy, or delete it from the cloud as well? Deleted there, it is gone from your other devices too.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Some items could not be recovered.</source>
        <translation>Some items could not be recovered.</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+2"/>
        <location line="+340"/>
        <source>Delete for good</source>
        <translation>Delete for good</translation>
    </message>
    <message numerus="yes">
        <location line="-341"/>
        <source>%n item(s) will be removed from the disk. This cannot be undone.</source>
        <translation>
            <numerusform>%n item will be removed from the disk. This cannot be undone.</numerusform>
            <numerusform>%n items will be removed from the disk. This cannot be undone.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Deleting…</source>
        <translation>Deleting…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Some items could not be deleted.</source>
        <translation>Some items could not be deleted.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Empty recycle bin</source>
        <translation>Empty recycle bin</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Everything in the recycle bin will be removed from the disk. This cannot be undone.</source>
        <translation>Everything in the recycle bin will be removed from the disk. This cannot be undone.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+179"/>
        <source>Empty</source>
        <translation>Empty</translation>
    </message>
    <message>
        <location line="-178"/>
        <source>Emptying the recycle bin…</source>
        <translation>Emptying the recycle bin…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The recycle bin could not be emptied.</source>
        <translation>The recycle bin could not be emptied.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>New folder</source>
        <translation>New folder</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The folder could not be made.</source>
        <translation>The folder could not be made.</translation>
    </message>
    <message>
        <location line="+34"/>
        <location line="+501"/>
        <source>Get the cloud&apos;s version</source>
        <translation>Get the cloud&apos;s version</translation>
    </message>
    <message>
        <location line="-500"/>
        <source>The version of “%1” in your cloud takes its place here. If it was changed here too, this computer&apos;s version is kept as a copy.</source>
        <translation>The version of “%1” in your cloud takes its place here. If it was changed here too, this computer&apos;s version is kept as a copy.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Get it</source>
        <translation>Get it</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+2"/>
        <source>Stop syncing</source>
        <translation>Stop syncing</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>“%1” stays on this computer; its copy in your cloud is deleted.</source>
        <translation>“%1” stays on this computer; its copy in your cloud is deleted.</translation>
    </message>
    <message>
        <location line="+102"/>
        <source>Newest first</source>
        <translation>Newest first</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>By name</source>
        <translation>By name</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Market: products and works</source>
        <translation>Market: products and works</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cloud desk: your brushes, pictures and templates on the server</source>
        <translation>Cloud desk: your brushes, pictures and templates on the server</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Classroom: painting courses</source>
        <translation>Classroom: painting courses</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+402"/>
        <location line="+2"/>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="-403"/>
        <source>Make drafts from pictures, GIFs or draft packages</source>
        <translation>Make drafts from pictures, GIFs or draft packages</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+196"/>
        <source>New canvas</source>
        <translation>New canvas</translation>
    </message>
    <message>
        <location line="-188"/>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message numerus="yes">
        <location line="+49"/>
        <source>%n selected</source>
        <translation>
            <numerusform>%n selected</numerusform>
            <numerusform>%n selected</numerusform>
        </translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select none</source>
        <translation>Select none</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Move</source>
        <translation>Move</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+245"/>
        <source>Recover</source>
        <translation>Recover</translation>
    </message>
    <message>
        <location line="-154"/>
        <source>The recycle bin is empty. Deleted drafts wait here until you delete them for good.</source>
        <translation>The recycle bin is empty. Deleted drafts wait here until you delete them for good.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No drafts here yet — make a new canvas or import a picture.</source>
        <translation>No drafts here yet — make a new canvas or import a picture.</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Rename…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move to folder…</source>
        <translation>Move to folder…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Copy to folder…</source>
        <translation>Copy to folder…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Play the time-lapse</source>
        <translation>Play the time-lapse</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Export as draft package…</source>
        <translation>Export as draft package…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Repair from the painting process…</source>
        <translation>Repair from the painting process…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rescue a copy…</source>
        <translation>Rescue a copy…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Sync to the cloud</source>
        <translation>Sync to the cloud</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Upload now</source>
        <translation>Upload now</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Retry sync</source>
        <translation>Retry sync</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel sync</source>
        <translation>Cancel sync</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Stop syncing…</source>
        <translation>Stop syncing…</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Delete for good…</source>
        <translation>Delete for good…</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Choose the folder that holds the draft folders</source>
        <translation>Choose the folder that holds the draft folders</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Look here</source>
        <translation>Look here</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Pictures, PSDs, GIFs and draft packages (*.png *.jpg *.jpeg *.bmp *.webp *.psd *.gif *.orv)</source>
        <translation>Pictures, PSDs, GIFs and draft packages (*.png *.jpg *.jpeg *.bmp *.webp *.psd *.gif *.orv)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Photoshop documents (*.psd)</source>
        <translation>Photoshop documents (*.psd)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GIF animations (*.gif)</source>
        <translation>GIF animations (*.gif)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+13"/>
        <source>Draft packages (*.orv)</source>
        <translation>Draft packages (*.orv)</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Export as draft package</source>
        <translation>Export as draft package</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
</context>
<context>
    <name>KitExportNotice</name>
    <message>
        <location filename="../qml/kit/KitExportNotice.qml" line="+46"/>
        <source>Saved “%1” in %2</source>
        <translation>Saved “%1” in %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show folder</source>
        <translation>Show folder</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>KitFileDialog</name>
    <message>
        <location filename="../qml/kit/KitFileDialog.qml" line="+30"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+67"/>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>This folder cannot be opened.</source>
        <translation>This folder cannot be opened.</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>There is no such folder or file.</source>
        <translation>There is no such folder or file.</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Type a name for the file.</source>
        <translation>Type a name for the file.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A file name cannot hold “/” or be “.” or “..”.</source>
        <translation>A file name cannot hold “/” or be “.” or “..”.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>A folder of this name is here already.</source>
        <translation>A folder of this name is here already.</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>Up one folder</source>
        <translation>Up one folder</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Home folder</source>
        <translation>Home folder</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Nothing here to choose.</source>
        <translation>Nothing here to choose.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>File name</source>
        <translation>File name</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+44"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>“%1” already exists. Replace it?</source>
        <translation>“%1” already exists. Replace it?</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
</context>
<context>
    <name>LayerMenu</name>
    <message>
        <location filename="../qml/draw/panels/LayerMenu.qml" line="+29"/>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Merge group</source>
        <translation>Merge group</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Merge down</source>
        <translation>Merge down</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Ungroup</source>
        <translation>Ungroup</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Put into a new group</source>
        <translation>Put into a new group</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Unlock</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lock</source>
        <translation>Lock</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lock transparency</source>
        <translation>Lock transparency</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Clip to the layer below</source>
        <translation>Clip to the layer below</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use as reference layer</source>
        <translation>Use as reference layer</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Select layer content</source>
        <translation>Select layer content</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Clear content</source>
        <translation>Clear content</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Flip horizontally</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Flip vertically</source>
        <translation>Flip vertically</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete mask</source>
        <translation>Delete mask</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Add mask</source>
        <translation>Add mask</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Mask enabled</source>
        <translation>Mask enabled</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Invert mask</source>
        <translation>Invert mask</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Clear mask</source>
        <translation>Clear mask</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Apply mask</source>
        <translation>Apply mask</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>LayerPanel</name>
    <message>
        <location filename="../qml/draw/panels/LayerPanel.qml" line="+418"/>
        <source>Loading the layers…</source>
        <translation>Loading the layers…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A sound is chosen on the timeline. Choose a frame to see its layers.</source>
        <translation>A sound is chosen on the timeline. Choose a frame to see its layers.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No layers to show. Open a canvas to see its layers here.</source>
        <translation>No layers to show. Open a canvas to see its layers here.</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Hide background</source>
        <translation>Hide background</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show background</source>
        <translation>Show background</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Background</source>
        <translation>Background</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Paper</source>
        <translation>Paper</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>New layer</source>
        <translation>New layer</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>New group</source>
        <translation>New group</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Merge down</source>
        <translation>Merge down</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Clip to the layer below</source>
        <translation>Clip to the layer below</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add or remove a mask</source>
        <translation>Add or remove a mask</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Lock or unlock</source>
        <translation>Lock or unlock</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Background colour</source>
        <translation>Background colour</translation>
    </message>
</context>
<context>
    <name>LayerPaperPopup</name>
    <message>
        <location filename="../qml/draw/panels/LayerPaperPopup.qml" line="+50"/>
        <source>Paper</source>
        <translation>Paper</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shadow</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deposit</source>
        <translation>Deposit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Done</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>LayerRow</name>
    <message>
        <location filename="../qml/draw/panels/LayerRow.qml" line="+94"/>
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>Fold group</source>
        <translation>Fold group</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Unfold group</source>
        <translation>Unfold group</translation>
    </message>
</context>
<context>
    <name>LoginWindow</name>
    <message>
        <location filename="../qml/window/LoginWindow.qml" line="+36"/>
        <location line="+323"/>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <location line="-315"/>
        <source>Your session has expired. Sign in again to go on.</source>
        <translation>Your session has expired. Sign in again to go on.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Choose a nickname.</source>
        <translation>Choose a nickname.</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Signing in did not work. Try again.</source>
        <translation>Signing in did not work. Try again.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The server&apos;s answer had no account in it. Try again later.</source>
        <translation>The server&apos;s answer had no account in it. Try again later.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The account could not be created.</source>
        <translation>The account could not be created.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The password could not be changed.</source>
        <translation>The password could not be changed.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Your account is ready. Sign in with your password.</source>
        <translation>Your account is ready. Sign in with your password.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Your password was changed. Sign in with the new one.</source>
        <translation>Your password was changed. Sign in with the new one.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>A verification code was sent to your phone.</source>
        <translation>A verification code was sent to your phone.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Complete the security check to get your code.</source>
        <translation>Complete the security check to get your code.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The code could not be sent. Try again.</source>
        <translation>The code could not be sent. Try again.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The deletion could not be cancelled.</source>
        <translation>The deletion could not be cancelled.</translation>
    </message>
    <message>
        <location line="+39"/>
        <location line="+132"/>
        <source>Create an account</source>
        <translation>Create an account</translation>
    </message>
    <message>
        <location line="-131"/>
        <source>Choose a new password</source>
        <translation>Choose a new password</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Sign in to Orvina</source>
        <translation>Sign in to Orvina</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Phone code</source>
        <translation>Phone code</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+71"/>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <location line="-60"/>
        <source>Nickname</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Phone number</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>New password (6 characters or more)</source>
        <translation>New password (6 characters or more)</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Please wait…</source>
        <translation>Please wait…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create account</source>
        <translation>Create account</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Sign in with WeChat</source>
        <translation>Sign in with WeChat</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Back to sign in</source>
        <translation>Back to sign in</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>This account is being deleted</source>
        <translation>This account is being deleted</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>You asked to delete this account. Signing in now cancels the deletion and keeps the account.</source>
        <translation>You asked to delete this account. Signing in now cancels the deletion and keeps the account.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Keep my account and sign in</source>
        <translation>Keep my account and sign in</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Do not sign in</source>
        <translation>Do not sign in</translation>
    </message>
</context>
<context>
    <name>NameDialog</name>
    <message>
        <location filename="../qml/home/NameDialog.qml" line="+58"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>NavigatorPanel</name>
    <message>
        <location filename="../qml/draw/panels/NavigatorPanel.qml" line="+135"/>
        <source>Actual size</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>No rotation</source>
        <translation>No rotation</translation>
    </message>
</context>
<context>
    <name>NewCanvasDialog</name>
    <message>
        <location filename="../qml/home/NewCanvasDialog.qml" line="+31"/>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ft</source>
        <translation>ft</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Screen</source>
        <translation>Screen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4K screen</source>
        <translation>4K screen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Square</source>
        <translation>Square</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A4</source>
        <translation>A4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A5</source>
        <translation>A5</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Postcard</source>
        <translation>Postcard</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>New canvas</source>
        <translation>New canvas</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 × %2 %3, %4 ppi</source>
        <translation>%1 × %2 %3, %4 ppi</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Untitled</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Presets</source>
        <translation>Presets</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Clipboard %1 × %2</source>
        <translation>Clipboard %1 × %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Your sizes</source>
        <translation>Your sizes</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Forget this size</source>
        <translation>Forget this size</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Keep this size</source>
        <translation>Keep this size</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Resolution (ppi)</source>
        <translation>Resolution (ppi)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Canvas</source>
        <translation>Canvas</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pixel art</source>
        <translation>Pixel art</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Animation</source>
        <translation>Animation</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Frames per second</source>
        <translation>Frames per second</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Length (s)</source>
        <translation>Length (s)</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The resolution must be between 10 and 600 ppi.</source>
        <translation>The resolution must be between 10 and 600 ppi.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Each side must be between %1 and %2 pixels (now %3 × %4).</source>
        <translation>Each side must be between %1 and %2 pixels (now %3 × %4).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 × %2 pixels at %3 ppi</source>
        <translation>%1 × %2 pixels at %3 ppi</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Paper</source>
        <translation>Paper</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Create</source>
        <translation>Create</translation>
    </message>
</context>
<context>
    <name>OrvPaintView</name>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_export.cpp" line="+253"/>
        <source>导出草稿失败</source>
        <translation>The draft could not be exported</translation>
    </message>
</context>
<context>
    <name>OrvTexts</name>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManager.cpp" line="+44"/>
        <source>请检查网络连接后重试。</source>
        <translation>Please check the network connection and try again.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿数据冲突，请退出草稿后查看。</source>
        <translation>The draft&apos;s data is in conflict. Please close the draft and look at it again.</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerDownload.cpp" line="+37"/>
        <source>处理冲突失败</source>
        <translation>The conflict could not be resolved</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>本地草稿创建失败</source>
        <translation>The local draft could not be made</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>下载文件成功后更新本地草稿文件失败</source>
        <translation>The files were downloaded, but the local draft could not be updated</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>云端草稿不存在</source>
        <translation>The cloud draft does not exist</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>云端草稿下载未能开始</source>
        <translation>The cloud draft&apos;s download could not start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿正在编辑，未替换</source>
        <translation>The draft is open for editing and was not replaced</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerEdits.cpp" line="+24"/>
        <source>删除未能保存，请重试</source>
        <translation>The deletion could not be saved. Please try again</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerLists.cpp" line="+45"/>
        <source>云端草稿列表的回复无法读取，本地记录未改动</source>
        <translation>The cloud&apos;s list of drafts could not be read; the local records were left unchanged</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerUpload.cpp" line="-389"/>
        <source>云端草稿记录不存在，无法重试</source>
        <translation>The cloud draft&apos;s record does not exist, so it cannot be retried</translation>
    </message>
    <message>
        <location line="+160"/>
        <source>草稿不存在</source>
        <translation>The draft does not exist</translation>
    </message>
    <message>
        <location line="+33"/>
        <location line="+173"/>
        <source>草稿未开启云同步</source>
        <translation>Cloud sync is not turned on for this draft</translation>
    </message>
    <message>
        <location line="-172"/>
        <location line="+1"/>
        <location line="+172"/>
        <source>未开启云同步</source>
        <translation>Cloud sync is not turned on</translation>
    </message>
    <message>
        <location line="-147"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+33"/>
        <source>创建上传任务失败</source>
        <translation>The upload could not be started</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../src/cloudDraft/manager/DraftCloudFileTaskManager.cpp" line="+595"/>
        <location line="+547"/>
        <source>云盘空间不够</source>
        <translation>There is not enough space in the cloud</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+3"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+31"/>
        <location line="+1"/>
        <location line="+3"/>
        <location line="+1"/>
        <source>上传草稿异常</source>
        <translation>The draft&apos;s upload went wrong</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+1"/>
        <source>本地草稿不存在</source>
        <translation>The local draft does not exist</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>创建云端文件夹冲突，请刷新后重试</source>
        <translation>The cloud folder could not be made because of a conflict. Please refresh and try again</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>创建云端文件夹冲突</source>
        <translation>Conflict while making the cloud folder</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>获取最新云端草稿信息失败</source>
        <translation>The latest cloud draft information could not be fetched</translation>
    </message>
    <message>
        <location line="+37"/>
        <location line="+2"/>
        <source>草稿正在编辑，无法处理冲突</source>
        <translation>The draft is open for editing, so the conflict cannot be resolved</translation>
    </message>
    <message>
        <location line="+68"/>
        <location line="+1"/>
        <location line="+37"/>
        <source>更新云端草稿信息失败</source>
        <translation>The cloud draft&apos;s information could not be updated</translation>
    </message>
    <message>
        <location line="-21"/>
        <source>云端文件夹被其他设备删除，请刷新后重试</source>
        <translation>The cloud folder was deleted on another device. Please refresh and try again</translation>
    </message>
    <message>
        <location line="+263"/>
        <location line="+20"/>
        <source>重试创建任务错误</source>
        <translation>The retry could not be started</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+74"/>
        <source>服务器没有应答</source>
        <translation>The server did not answer</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>本地记录无法读取</source>
        <translation>The local records cannot be read</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>等待前面搁置的修改</source>
        <translation>Waiting for earlier changes that were set aside</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>目标文件夹还不在云端</source>
        <translation>The target folder is not in the cloud yet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>有云端修改未能完成，已搁置，可重试或放弃</source>
        <translation>Some cloud changes could not be finished and were set aside. You can retry or discard them</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+55"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+55"/>
        <source>新建文件夹%1</source>
        <translation>New folder %1</translation>
    </message>
    <message>
        <location line="-2"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+12"/>
        <source>删除云端草稿%1</source>
        <translation>Delete cloud drafts %1</translation>
    </message>
    <message>
        <location line="-3"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+2"/>
        <source>删除云端文件夹%1</source>
        <translation>Delete cloud folders %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/component/NetworkDownload.cpp" line="+100"/>
        <source>Download larger than the limit of %1 bytes</source>
        <translation>Download larger than the limit of %1 bytes</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="-11"/>
        <source>移动 %1 项</source>
        <translation>Move %1 items</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>常用</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>铅笔</source>
        <translation>Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纹理</source>
        <translation>Textures</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>散布</source>
        <translation>Scatter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>涂抹与模糊</source>
        <translation>Smudge &amp; Blur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>橡皮擦</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>像素与特效</source>
        <translation>Pixel &amp; Effects</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柳叶笔</source>
        <translation>Leaf Pens</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柳叶纹理</source>
        <translation>Leaf Textures</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柳叶笔触</source>
        <translation>Leaf Strokes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>墨水</source>
        <translation>Inks</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>马克笔</source>
        <translation>Marker</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>喷枪</source>
        <translation>Airbrush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩</source>
        <translation>Watercolour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水粉</source>
        <translation>Gouache</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>丙烯</source>
        <translation>Acrylic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粉笔与炭笔</source>
        <translation>Chalk &amp; Charcoal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>硬边圆笔</source>
        <translation>Hard Round</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>软边圆笔</source>
        <translation>Soft Round</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>勾线笔</source>
        <translation>Liner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩笔</source>
        <translation>Watercolour Brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油画笔</source>
        <translation>Oil Brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>涂抹</source>
        <translation>Smudge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>HB铅笔</source>
        <translation>HB Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2B铅笔</source>
        <translation>2B Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>6B铅笔</source>
        <translation>6B Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>自动铅笔</source>
        <translation>Mechanical Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>彩色铅笔</source>
        <translation>Coloured Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>素描侧锋</source>
        <translation>Sketch Side</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纸纹笔</source>
        <translation>Paper Grain</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>画布笔</source>
        <translation>Canvas Brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>海绵</source>
        <translation>Sponge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>石纹</source>
        <translation>Stone Grain</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>方块纹理</source>
        <translation>Square Texture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>星星</source>
        <translation>Stars</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>树叶</source>
        <translation>Leaves</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草丛</source>
        <translation>Grass</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>飞溅</source>
        <translation>Splatter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>云朵</source>
        <translation>Clouds</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>手指涂抹</source>
        <translation>Finger Smudge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔和涂抹</source>
        <translation>Soft Smudge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模糊</source>
        <translation>Blur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纹理涂抹</source>
        <translation>Texture Smudge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>硬橡皮</source>
        <translation>Hard Eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>软橡皮</source>
        <translation>Soft Eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颗粒橡皮</source>
        <translation>Grainy Eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>细橡皮</source>
        <translation>Fine Eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>像素橡皮</source>
        <translation>Pixel Eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>像素笔</source>
        <translation>Pixel Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>方头笔</source>
        <translation>Square Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>描边笔</source>
        <translation>Outline Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>空心笔</source>
        <translation>Hollow Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>彩虹笔</source>
        <translation>Rainbow Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>实心柳叶</source>
        <translation>Solid Leaf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔边柳叶</source>
        <translation>Soft Leaf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纸纹柳叶</source>
        <translation>Paper Leaf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粉笔柳叶</source>
        <translation>Chalk Leaf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>毛笔柳叶</source>
        <translation>Ink Brush Leaf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>马克柳叶</source>
        <translation>Marker Leaf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G笔</source>
        <translation>G Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>针管笔</source>
        <translation>Technical Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>圆头勾线</source>
        <translation>Round Liner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>毛笔</source>
        <translation>Ink Brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>书法笔</source>
        <translation>Calligraphy Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>干墨笔</source>
        <translation>Dry Ink</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>荧光笔</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>细马克笔</source>
        <translation>Fine Marker</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>宽头马克笔</source>
        <translation>Broad Marker</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔和喷枪</source>
        <translation>Soft Airbrush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>硬喷枪</source>
        <translation>Hard Airbrush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颗粒喷枪</source>
        <translation>Grainy Airbrush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>喷溅</source>
        <translation>Spray</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>湿水彩</source>
        <translation>Wet Watercolour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>干水彩</source>
        <translation>Dry Watercolour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩边缘</source>
        <translation>Watercolour Edge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>晕染</source>
        <translation>Bleed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水粉平涂</source>
        <translation>Flat Gouache</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水粉干刷</source>
        <translation>Dry Gouache</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>不透明水粉</source>
        <translation>Opaque Gouache</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油画圆笔</source>
        <translation>Round Oil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油画平笔</source>
        <translation>Flat Oil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>调色刀</source>
        <translation>Palette Knife</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>厚涂油画</source>
        <translation>Impasto Oil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>丙烯平笔</source>
        <translation>Flat Acrylic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>丙烯干刷</source>
        <translation>Dry Acrylic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>丙烯厚涂</source>
        <translation>Thick Acrylic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粉笔</source>
        <translation>Chalk</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>色粉</source>
        <translation>Pastel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>炭笔</source>
        <translation>Charcoal Pencil</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>炭条</source>
        <translation>Charcoal Stick</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>选区描边</source>
        <translation>Selection Stroke</translation>
    </message>
    <message>
        <location line="-123"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+6"/>
        <source>文件夹「%1」改名为「%2」</source>
        <translation>Rename folder “%1” to “%2”</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+7"/>
        <source>云端修改</source>
        <translation>Cloud change</translation>
    </message>
    <message>
        <location line="+302"/>
        <location filename="../src/helper/DataFolder.cpp" line="+95"/>
        <location filename="../src/paint/OrvPaintVideoView.cpp" line="+320"/>
        <location filename="../src/paint/OrvPaintView.cpp" line="+236"/>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <location line="+297"/>
        <source>未知的修改</source>
        <translation>Unknown change</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/DraftCloudFileTaskManager.cpp" line="-563"/>
        <source>草稿文件无法读取</source>
        <translation>The draft&apos;s files cannot be read</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>任务文件列表创建失败</source>
        <translation>The list of files to transfer could not be made</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>复制变更文件失败</source>
        <translation>The changed files could not be copied</translation>
    </message>
    <message>
        <location line="+545"/>
        <source>本地上传文件发生变更</source>
        <translation>The local files changed during the upload</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/DraftCloudFileTaskManagerDownload.cpp" line="+144"/>
        <source>云端草稿文件列表为空</source>
        <translation>The cloud draft&apos;s file list is empty</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>云端草稿文件路径无效</source>
        <translation>The cloud draft&apos;s file path is not valid</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>云端草稿文件大小无效</source>
        <translation>The cloud draft&apos;s file size is not valid</translation>
    </message>
    <message>
        <location line="+342"/>
        <source>云端停止了响应，下载已停止。请稍后重试。</source>
        <translation>The cloud stopped answering, so the download stopped. Please try again later.</translation>
    </message>
    <message>
        <location filename="../src/component/BrushPackage.cpp" line="+58"/>
        <source>最近使用</source>
        <translation>Recently used</translation>
    </message>
    <message>
        <location filename="../src/controller/CrashController.cpp" line="-330"/>
        <source>崩溃日志上传失败</source>
        <translation>The crash logs could not be uploaded</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>日志上传失败</source>
        <translation>The logs could not be uploaded</translation>
    </message>
    <message>
        <location line="+138"/>
        <location filename="../src/controller/ProductController.cpp" line="+34"/>
        <location filename="../src/controller/PublishController.cpp" line="+401"/>
        <source>OSS凭证获取失败</source>
        <translation>The upload permission could not be obtained</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>文件上传失败</source>
        <translation>The file could not be uploaded</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>dump文件不存在或为空</source>
        <translation>The crash dump is missing or empty</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>用户未同意发送崩溃报告</source>
        <translation>Sending the crash report was not agreed to</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>文件压缩失败</source>
        <translation>The files could not be compressed</translation>
    </message>
    <message>
        <location line="+30"/>
        <location line="+55"/>
        <source>用户未同意上传日志</source>
        <translation>Uploading the logs was not agreed to</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>log文件夹不存在</source>
        <translation>The log folder does not exist</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>没有日志文件</source>
        <translation>There are no log files</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>文本日志压缩失败</source>
        <translation>The text logs could not be compressed</translation>
    </message>
    <message>
        <location filename="../src/controller/MaterialCloudController.cpp" line="+179"/>
        <source>笔刷文件</source>
        <translation>Brush file</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/manager/CloudDeskItem.cpp" line="+87"/>
        <source>图片文件</source>
        <translation>Picture file</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>草稿文件</source>
        <translation>Draft file</translation>
    </message>
    <message>
        <location filename="../src/controller/ProductController.cpp" line="-2"/>
        <source>上传参数错误，请重试</source>
        <translation>The upload&apos;s parameters are wrong. Please try again</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>上传已取消</source>
        <translation>The upload was cancelled</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>不支持的上传类型，请联系开发者</source>
        <translation>This kind of upload is not supported. Please contact the developers</translation>
    </message>
    <message>
        <location line="+212"/>
        <source>画笔文件导出失败，请检查画笔数据</source>
        <translation>The brush file could not be exported. Please check the brush data</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草稿文件导出失败，请检查草稿数据</source>
        <translation>The draft file could not be exported. Please check the draft data</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-8"/>
        <location filename="../src/controller/ProductController.cpp" line="+6"/>
        <source>文件大小超过限制，最大支持 %1MB</source>
        <translation>The file is too large; at most %1 MB is allowed</translation>
    </message>
    <message>
        <location line="-4"/>
        <location filename="../src/controller/ProductController.cpp" line="+0"/>
        <source>草稿文件大小超过限制，最大支持 %1MB</source>
        <translation>The draft file is too large; at most %1 MB is allowed</translation>
    </message>
    <message>
        <location filename="../src/controller/ProductController.cpp" line="+12"/>
        <source>画笔文件上传失败，请检查网络连接</source>
        <translation>The brush file could not be uploaded. Please check the network connection</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草稿文件上传失败，请检查网络连接</source>
        <translation>The draft file could not be uploaded. Please check the network connection</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>图片文件不存在，请重新选择</source>
        <translation>The picture file does not exist. Please choose again</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+5"/>
        <location filename="../src/controller/ProductController.cpp" line="+4"/>
        <source>图片大小超过限制，最大支持 %1MB</source>
        <translation>The picture is too large; at most %1 MB is allowed</translation>
    </message>
    <message>
        <location filename="../src/controller/ProductController.cpp" line="+12"/>
        <source>图片上传失败，请检查网络连接</source>
        <translation>The picture could not be uploaded. Please check the network connection</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>视频文件不存在，请重新选择</source>
        <translation>The video file does not exist. Please choose again</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+1"/>
        <location filename="../src/controller/ProductController.cpp" line="+4"/>
        <source>视频大小超过限制，最大支持 %1MB</source>
        <translation>The video is too large; at most %1 MB is allowed</translation>
    </message>
    <message>
        <location filename="../src/controller/ProductController.cpp" line="+15"/>
        <source>视频封面图上传失败，请检查网络连接</source>
        <translation>The video&apos;s cover could not be uploaded. Please check the network connection</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>视频上传失败，请检查网络连接</source>
        <translation>The video could not be uploaded. Please check the network connection</translation>
    </message>
    <message>
        <location filename="../src/controller/PublishController.cpp" line="-304"/>
        <source>网络请求失败，请检查网络设置</source>
        <translation>The network request failed. Please check the network settings</translation>
    </message>
    <message>
        <location line="+142"/>
        <location line="+147"/>
        <source>封面图导出失败</source>
        <translation>The cover could not be exported</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>云端同步未完成，请稍后再试</source>
        <translation>Cloud sync has not finished. Please try again later</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>封面图读取失败</source>
        <translation>The cover could not be read</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>封面图上传失败</source>
        <translation>The cover could not be uploaded</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>数据包生成失败</source>
        <translation>The data package could not be made</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>数据包上传失败</source>
        <translation>The data package could not be uploaded</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>视频文件上传失败</source>
        <translation>The video file could not be uploaded</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>发布失败，请稍后再试</source>
        <translation>Publishing failed. Please try again later</translation>
    </message>
    <message>
        <location filename="../src/controller/WorkController.cpp" line="+64"/>
        <source>作品编号无效</source>
        <translation>The work&apos;s number is not valid</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>作品数据解压失败</source>
        <translation>The work&apos;s data could not be unpacked</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-5"/>
        <location filename="../src/helper/DataFolder.cpp" line="-1"/>
        <source>文件复制失败: %1 -&gt; %2, 错误: %3</source>
        <translation>A file could not be copied: %1 -&gt; %2, error: %3</translation>
    </message>
    <message>
        <location line="-11"/>
        <location filename="../src/helper/DataFolder.cpp" line="+8"/>
        <source>无法创建目录: %1（可能原因：权限不足 / 路径无效 / 磁盘只读）</source>
        <translation>The folder cannot be made: %1 (possible causes: no permission / invalid path / read-only disk)</translation>
    </message>
    <message>
        <location line="+30"/>
        <location filename="../src/helper/DataFolder.cpp" line="+108"/>
        <source>源目录不存在: %1</source>
        <translation>The source folder does not exist: %1</translation>
    </message>
    <message>
        <location filename="../src/helper/DataFolder.cpp" line="+5"/>
        <location filename="../src/helper/DataFolderTransfer.cpp" line="+115"/>
        <source>请选择当前目录之外的文件夹作为保存位置!</source>
        <translation>Please choose a folder other than the current one as the storage place!</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>复制后文件不完整</source>
        <translation>A file is incomplete after copying</translation>
    </message>
    <message>
        <location filename="../src/helper/DataFolderTransfer.cpp" line="-10"/>
        <source>请先完成数据修复后再迁移存储路径</source>
        <translation>Please finish the data repair before moving the storage place</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>未发现需要修复的草稿数据</source>
        <translation>No draft data needs repair</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>无法保存新的存储路径，数据仍在原位置</source>
        <translation>The new storage place cannot be saved; the data stays where it was</translation>
    </message>
    <message>
        <location filename="../src/main/StartupProgram.cpp" line="+326"/>
        <source>启动失败</source>
        <translation>Startup failed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>检测到显卡驱动异常或OpenGL组件缺失。

请尝试更新显卡驱动后重新启动</source>
        <translation>The graphics driver is faulty or OpenGL components are missing.

Please update the graphics driver and start the program again</translation>
    </message>
    <message>
        <location filename="../src/manager/BrushStoreManager.cpp" line="+1022"/>
        <location line="+25"/>
        <source>正片叠底</source>
        <translation>Multiply</translation>
    </message>
    <message>
        <location line="-25"/>
        <location line="+24"/>
        <source>变暗</source>
        <translation>Darken</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+25"/>
        <source>颜色加深</source>
        <translation>Color Burn</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+24"/>
        <source>线性加深</source>
        <translation>Linear Burn</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+26"/>
        <source>变亮</source>
        <translation>Lighten</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+26"/>
        <source>颜色减淡</source>
        <translation>Color Dodge</translation>
    </message>
    <message>
        <location line="-25"/>
        <location line="+27"/>
        <source>叠加</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <location line="-27"/>
        <location line="+29"/>
        <source>实色混合</source>
        <translation>Hard Mix</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+29"/>
        <source>差值</source>
        <translation>Difference</translation>
    </message>
    <message>
        <location line="-28"/>
        <location line="+29"/>
        <source>减去</source>
        <translation>Subtract</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+29"/>
        <source>划分</source>
        <translation>Divide</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>线性高度(旧)</source>
        <translation>Linear Height (old)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>高度(旧)</source>
        <translation>Height (old)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>线性高度</source>
        <translation>Linear Height</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>深色</source>
        <translation>Darker Color</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>发光</source>
        <translation>Glow</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>滤色(屏幕)</source>
        <translation>Screen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>线性减淡</source>
        <translation>Linear Dodge</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>浅色</source>
        <translation>Lighter Color</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔光</source>
        <translation>Soft Light</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>强光</source>
        <translation>Hard Light</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>亮光</source>
        <translation>Vivid Light</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>线性光</source>
        <translation>Linear Light</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>点光</source>
        <translation>Pin Light</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>排除</source>
        <translation>Exclusion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>色相</source>
        <translation>Hue</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>饱和度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颜色</source>
        <translation>Color</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>明度</source>
        <translation>Luminosity</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+5"/>
        <location filename="../src/manager/CloudDeskItem.cpp" line="-38"/>
        <location line="+17"/>
        <source>文件不存在 %1</source>
        <translation>The file does not exist: %1</translation>
    </message>
    <message>
        <location filename="../src/manager/CloudDeskItem.cpp" line="-12"/>
        <source>获取文件MD5值失败</source>
        <translation>The file&apos;s checksum could not be computed</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>笔刷已不存在</source>
        <translation>The brush no longer exists</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草稿已不存在</source>
        <translation>The draft no longer exists</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>导出笔刷失败</source>
        <translation>The brush could not be exported</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>导出草稿失败</source>
        <translation>The draft could not be exported</translation>
    </message>
    <message>
        <location filename="../src/manager/CloudDeskManager.cpp" line="+35"/>
        <source>储存空间已满，无法继续上传文件</source>
        <translation>The storage is full; no more files can be uploaded</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>已有上传任务正在进行</source>
        <translation>An upload is already in progress</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>请先登录</source>
        <translation>Please sign in first</translation>
    </message>
    <message>
        <location line="+264"/>
        <location line="+110"/>
        <source>服务器应答无法解析</source>
        <translation>The server&apos;s answer cannot be read</translation>
    </message>
    <message>
        <location line="-101"/>
        <source>服务器拒绝了文件检查</source>
        <translation>The server refused the file check</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>上传文件失败</source>
        <translation>The file could not be uploaded</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>服务器拒绝了文件上报</source>
        <translation>The server refused the file report</translation>
    </message>
    <message>
        <location filename="../src/manager/DraftEngineManager.cpp" line="+32"/>
        <location filename="../engine/OrvEngineViews.cpp" line="+17"/>
        <source>您当前的OpenGL环境异常，请重启Orvina再试！</source>
        <translation>OpenGL is not working properly. Please restart Orvina and try again!</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-37"/>
        <location filename="../src/manager/DraftEngineManager.cpp" line="+1"/>
        <location filename="../engine/OrvEngineViews.cpp" line="+2"/>
        <source>您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。
请升级显卡驱动后再次尝试！</source>
        <translation>The graphics driver version (%1.%2) is too old to make a canvas.
Please update the graphics driver and try again!</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintVideoView.cpp" line="-296"/>
        <location filename="../src/paint/OrvPaintView.cpp" line="-208"/>
        <source>您的系统环境不支持创建画布,请升级显卡驱动或联系Orvina官方解决!</source>
        <translation>This system cannot make a canvas. Please update the graphics driver or contact Orvina support!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>视频导出失败</source>
        <translation>The video could not be exported</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintVideoView_callbacks.cpp" line="+150"/>
        <location filename="../src/paint/OrvPaintView_callbacks.cpp" line="+481"/>
        <source>退出失败</source>
        <translation>The draft could not be closed</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintView_callbacks.cpp" line="-7"/>
        <location filename="../engine/EngineTextsTable.h" line="+203"/>
        <location filename="../engine/paint/draft/OrvGLView_open.cpp" line="+61"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="+304"/>
        <location line="+46"/>
        <location line="+33"/>
        <location filename="../engine/paint/view/OrvPaintView_replay.cpp" line="+164"/>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <location filename="../engine/BackgroundPaper.cpp" line="+23"/>
        <source>无纸纹</source>
        <translation>No paper</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粗水彩</source>
        <translation>Rough watercolour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>中水彩</source>
        <translation>Medium watercolour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>细水彩</source>
        <translation>Fine watercolour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水墨</source>
        <translation>Ink wash</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+71"/>
        <location filename="../engine/BackgroundPaper.cpp" line="+1"/>
        <source>油画</source>
        <translation>Oil painting</translation>
    </message>
    <message>
        <location filename="../engine/BackgroundPaper.cpp" line="+1"/>
        <source>书法</source>
        <translation>Calligraphy</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-68"/>
        <location filename="../engine/EnginePaths.cpp" line="+276"/>
        <source>您当前磁盘(%1)空间不足，还需要约%2 MB可用空间，请清理磁盘后再试！</source>
        <translation>The disk (%1) is short of space: about %2 MB more are needed. Please free some space and try again!</translation>
    </message>
    <message>
        <location filename="../engine/EngineTextsTable.h" line="-200"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+185"/>
        <location line="+14"/>
        <location line="+11"/>
        <source>撤销画线</source>
        <translation>Undo Stroke</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-25"/>
        <location line="+14"/>
        <location line="+11"/>
        <source>恢复画线</source>
        <translation>Redo Stroke</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+262"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-2"/>
        <source>撤销选区</source>
        <translation>Undo Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复选区</source>
        <translation>Redo Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="+96"/>
        <source>撤销液化</source>
        <translation>Undo Liquify</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="+24"/>
        <source>恢复液化</source>
        <translation>Redo Liquify</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="-47"/>
        <source>撤销液化错误</source>
        <translation>Undo Liquify (with an error)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="+30"/>
        <source>恢复液化错误</source>
        <translation>Redo Liquify (with an error)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+62"/>
        <source>撤销添加图层</source>
        <translation>Undo Add Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+0"/>
        <source>恢复添加图层</source>
        <translation>Redo Add Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+449"/>
        <source>撤销画布盖印</source>
        <translation>Undo Stamp Canvas</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复画布盖印</source>
        <translation>Redo Stamp Canvas</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+28"/>
        <source>撤销添加图层组</source>
        <translation>Undo Add Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+0"/>
        <source>恢复添加图层组</source>
        <translation>Redo Add Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="+227"/>
        <location line="+9"/>
        <location line="+5"/>
        <location line="+74"/>
        <source>撤销删除图层</source>
        <translation>Undo Delete Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-88"/>
        <location line="+9"/>
        <location line="+5"/>
        <location line="+74"/>
        <source>恢复删除图层</source>
        <translation>Redo Delete Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-38"/>
        <location line="+10"/>
        <location line="+7"/>
        <location line="+30"/>
        <source>撤销删除图层组</source>
        <translation>Undo Delete Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-47"/>
        <location line="+10"/>
        <location line="+7"/>
        <location line="+30"/>
        <source>恢复删除图层组</source>
        <translation>Redo Delete Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+195"/>
        <location line="+8"/>
        <source>撤销解散图层组</source>
        <translation>Undo Ungroup Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-8"/>
        <location line="+8"/>
        <source>恢复解散图层组</source>
        <translation>Redo Ungroup Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-61"/>
        <location line="+24"/>
        <source>撤销合并入新图层组</source>
        <translation>Undo Group into New Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-24"/>
        <location line="+24"/>
        <source>恢复合并入新图层组</source>
        <translation>Redo Group into New Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="+67"/>
        <location line="+19"/>
        <source>撤销删除选中图层</source>
        <translation>Undo Delete Selected Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-19"/>
        <location line="+19"/>
        <source>恢复删除选中图层</source>
        <translation>Redo Delete Selected Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="-46"/>
        <source>撤销合并选中图层</source>
        <translation>Undo Merge Selected Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复合并选中图层</source>
        <translation>Redo Merge Selected Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-257"/>
        <location line="+8"/>
        <source>撤销复制图层</source>
        <translation>Undo Duplicate Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-8"/>
        <location line="+8"/>
        <source>恢复复制图层</source>
        <translation>Redo Duplicate Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="+17"/>
        <location line="+25"/>
        <location line="+11"/>
        <source>撤销复制图层组</source>
        <translation>Undo Duplicate Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-36"/>
        <location line="+25"/>
        <location line="+11"/>
        <source>恢复复制图层组</source>
        <translation>Redo Duplicate Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+205"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+43"/>
        <source>撤销清除图层</source>
        <translation>Undo Clear Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复清除图层</source>
        <translation>Redo Clear Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销清除选区</source>
        <translation>Undo Clear Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复清除选区</source>
        <translation>Redo Clear Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销反选选区</source>
        <translation>Undo Invert Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复反选选区</source>
        <translation>Redo Invert Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销添加图片</source>
        <translation>Undo Add Picture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复添加图片</source>
        <translation>Redo Add Picture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销添加文字</source>
        <translation>Undo Add Text</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复添加文字</source>
        <translation>Redo Add Text</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-44"/>
        <source>撤销移动图层</source>
        <translation>Undo Move Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+0"/>
        <source>恢复移动图层</source>
        <translation>Redo Move Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+94"/>
        <source>撤销图层排序</source>
        <translation>Undo Reorder Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+0"/>
        <source>恢复图层排序</source>
        <translation>Redo Reorder Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="-169"/>
        <source>撤销设置混合模式</source>
        <translation>Undo Set Blend Mode</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复设置混合模式</source>
        <translation>Redo Set Blend Mode</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+12"/>
        <source>撤销设置透明度</source>
        <translation>Undo Set Opacity</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复设置透明度</source>
        <translation>Redo Set Opacity</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+10"/>
        <source>撤销隐藏图层</source>
        <translation>Undo Hide Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复隐藏图层</source>
        <translation>Redo Hide Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销显示图层</source>
        <translation>Undo Show Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复显示图层</source>
        <translation>Redo Show Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+69"/>
        <source>撤销翻转画布</source>
        <translation>Undo Flip Canvas</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复翻转画布</source>
        <translation>Redo Flip Canvas</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="-34"/>
        <source>撤销合并图层</source>
        <translation>Undo Merge Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复合并图层</source>
        <translation>Redo Merge Layers</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+10"/>
        <source>撤销解锁透明度</source>
        <translation>Undo Unlock Transparency</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复解锁透明度</source>
        <translation>Redo Unlock Transparency</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销锁定透明度</source>
        <translation>Undo Lock Transparency</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复锁定透明度</source>
        <translation>Redo Lock Transparency</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+41"/>
        <source>撤销填色</source>
        <translation>Undo Fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复填色</source>
        <translation>Redo Fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销更改画布尺寸</source>
        <translation>Undo Change Canvas Size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复更改画布尺寸</source>
        <translation>Redo Change Canvas Size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销更改图像尺寸</source>
        <translation>Undo Change Image Size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复更改图像尺寸</source>
        <translation>Redo Change Image Size</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+8"/>
        <source>撤销滤镜</source>
        <translation>Undo Filter</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复滤镜</source>
        <translation>Redo Filter</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+9"/>
        <source>撤销设置剪贴蒙版</source>
        <translation>Undo Set Clipping Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+0"/>
        <source>恢复设置剪贴蒙版</source>
        <translation>Redo Set Clipping Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+34"/>
        <source>撤销滤镜描边</source>
        <translation>Undo Filter Stroke</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+2"/>
        <source>恢复滤镜描边</source>
        <translation>Redo Filter Stroke</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-4"/>
        <source>撤销渐变填充</source>
        <translation>Undo Gradient Fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复渐变填充</source>
        <translation>Redo Gradient Fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="-12"/>
        <source>撤销隐藏图层组</source>
        <translation>Undo Hide Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复隐藏图层组</source>
        <translation>Redo Hide Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销显示图层组</source>
        <translation>Undo Show Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复显示图层组</source>
        <translation>Redo Show Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+46"/>
        <source>撤销图层重命名</source>
        <translation>Undo Rename Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复图层重命名</source>
        <translation>Redo Rename Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+16"/>
        <source>撤销图层组重命名</source>
        <translation>Undo Rename Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复图层组重命名</source>
        <translation>Redo Rename Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="-37"/>
        <source>撤销锁定图层</source>
        <translation>Undo Lock Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复锁定图层</source>
        <translation>Redo Lock Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销锁定图层组</source>
        <translation>Undo Lock Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复锁定图层组</source>
        <translation>Redo Lock Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+2"/>
        <source>撤销解锁图层</source>
        <translation>Undo Unlock Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复解锁图层</source>
        <translation>Redo Unlock Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销解锁图层组</source>
        <translation>Undo Unlock Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复解锁图层组</source>
        <translation>Redo Unlock Layer Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销图层创建选区</source>
        <translation>Undo Selection from Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复图层创建选区</source>
        <translation>Redo Selection from Layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+249"/>
        <source>撤销设置背景纹理</source>
        <translation>Undo Set Background Paper</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复设置背景纹理</source>
        <translation>Redo Set Background Paper</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="-10"/>
        <source>撤销修改参考</source>
        <translation>Undo Change Reference</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复修改参考</source>
        <translation>Redo Change Reference</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="-3"/>
        <source>撤销打开参考</source>
        <translation>Undo Open Reference</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复打开参考</source>
        <translation>Redo Open Reference</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+2"/>
        <source>撤销关闭参考</source>
        <translation>Undo Close Reference</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复关闭参考</source>
        <translation>Redo Close Reference</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+47"/>
        <source>撤销添加音轨</source>
        <translation>Undo Add Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复添加音轨</source>
        <translation>Redo Add Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+1"/>
        <source>撤销复制音轨</source>
        <translation>Undo Duplicate Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复复制音轨</source>
        <translation>Redo Duplicate Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>撤销删除音轨</source>
        <translation>Undo Delete Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复删除音轨</source>
        <translation>Redo Delete Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+1"/>
        <source>撤销移动音轨</source>
        <translation>Undo Move Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复移动音轨</source>
        <translation>Redo Move Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>撤销分割音轨</source>
        <translation>Undo Split Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复分割音轨</source>
        <translation>Redo Split Sound Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-2"/>
        <source>撤销修改音轨长度</source>
        <translation>Undo Change Sound Track Length</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复修改音轨长度</source>
        <translation>Redo Change Sound Track Length</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+43"/>
        <source>撤销改变背景色</source>
        <translation>Undo Change Background Colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复改变背景色</source>
        <translation>Redo Change Background Colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+8"/>
        <source>撤销显示背景色</source>
        <translation>Undo Show Background Colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复显示背景色</source>
        <translation>Redo Show Background Colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+2"/>
        <source>撤销隐藏背景色</source>
        <translation>Undo Hide Background Colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复隐藏背景色</source>
        <translation>Redo Hide Background Colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="-18"/>
        <source>撤销复制选区</source>
        <translation>Undo Copy Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+0"/>
        <source>恢复复制选区</source>
        <translation>Redo Copy Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+2"/>
        <source>撤销剪切选区</source>
        <translation>Undo Cut Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+0"/>
        <source>恢复剪切选区</source>
        <translation>Redo Cut Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+34"/>
        <source>撤销添加图层蒙版</source>
        <translation>Undo Add Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复添加图层蒙版</source>
        <translation>Redo Add Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+23"/>
        <source>撤销删除图层蒙版</source>
        <translation>Undo Delete Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复删除图层蒙版</source>
        <translation>Redo Delete Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+9"/>
        <source>撤销停用图层蒙版</source>
        <translation>Undo Disable Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复停用图层蒙版</source>
        <translation>Redo Disable Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+2"/>
        <source>撤销启用图层蒙版</source>
        <translation>Undo Enable Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复启用图层蒙版</source>
        <translation>Redo Enable Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+30"/>
        <source>撤销应用图层蒙版</source>
        <translation>Undo Apply Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复应用图层蒙版</source>
        <translation>Redo Apply Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+7"/>
        <source>撤销反相图层蒙版</source>
        <translation>Undo Invert Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复反相图层蒙版</source>
        <translation>Redo Invert Layer Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+22"/>
        <source>撤销清除蒙版</source>
        <translation>Undo Clear Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复清除蒙版</source>
        <translation>Redo Clear Mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+148"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+250"/>
        <source>撤销添加轨道</source>
        <translation>Undo Add Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复添加轨道</source>
        <translation>Redo Add Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+15"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <source>撤销删除轨道</source>
        <translation>Undo Delete Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+11"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复删除轨道</source>
        <translation>Redo Delete Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+2"/>
        <source>撤销添加帧</source>
        <translation>Undo Add Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复添加帧</source>
        <translation>Redo Add Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <source>撤销删除帧</source>
        <translation>Undo Delete Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复删除帧</source>
        <translation>Redo Delete Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+89"/>
        <location line="+50"/>
        <source>撤销添加画布帧</source>
        <translation>Undo Add Canvas Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-24"/>
        <location line="+52"/>
        <source>恢复添加画布帧</source>
        <translation>Redo Add Canvas Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+25"/>
        <source>撤销删除画布帧</source>
        <translation>Undo Delete Canvas Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+21"/>
        <source>恢复删除画布帧</source>
        <translation>Redo Delete Canvas Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-74"/>
        <source>撤销添加音频帧</source>
        <translation>Undo Add Sound Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+28"/>
        <source>恢复添加音频帧</source>
        <translation>Redo Add Sound Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+25"/>
        <source>撤销删除音频帧</source>
        <translation>Undo Delete Sound Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+21"/>
        <source>恢复删除音频帧</source>
        <translation>Redo Delete Sound Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+21"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <source>撤销复制帧</source>
        <translation>Undo Copy Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+14"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复复制帧</source>
        <translation>Redo Copy Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+33"/>
        <source>撤销粘贴帧</source>
        <translation>Undo Paste Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+34"/>
        <source>恢复粘贴帧</source>
        <translation>Redo Paste Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+102"/>
        <location line="+61"/>
        <source>撤销扩展帧</source>
        <translation>Undo Extend Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-34"/>
        <location line="+59"/>
        <source>恢复扩展帧</source>
        <translation>Redo Extend Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销移动帧</source>
        <translation>Undo Move Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复移动帧</source>
        <translation>Redo Move Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-147"/>
        <source>撤销剪切帧</source>
        <translation>Undo Cut Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+31"/>
        <source>恢复剪切帧</source>
        <translation>Redo Cut Frames</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-52"/>
        <source>撤销创建轨道</source>
        <translation>Undo Create Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复创建轨道</source>
        <translation>Redo Create Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+126"/>
        <source>撤销剪切轨道</source>
        <translation>Undo Cut Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复剪切轨道</source>
        <translation>Redo Cut Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+22"/>
        <source>撤销移动轨道</source>
        <translation>Undo Move Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复移动轨道</source>
        <translation>Redo Move Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-56"/>
        <source>撤销粘贴轨道</source>
        <translation>Undo Paste Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复粘贴轨道</source>
        <translation>Redo Paste Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-25"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-3"/>
        <source>撤销复制轨道</source>
        <translation>Undo Duplicate Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复复制轨道</source>
        <translation>Redo Duplicate Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+94"/>
        <source>撤销显示轨道</source>
        <translation>Undo Show Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复显示轨道</source>
        <translation>Redo Show Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+1"/>
        <source>撤销隐藏轨道</source>
        <translation>Undo Hide Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复隐藏轨道</source>
        <translation>Redo Hide Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+53"/>
        <source>撤销显示帧</source>
        <translation>Undo Show Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复显示帧</source>
        <translation>Redo Show Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+1"/>
        <source>撤销隐藏帧</source>
        <translation>Undo Hide Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复隐藏帧</source>
        <translation>Redo Hide Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-42"/>
        <source>撤销设置轨道名称</source>
        <translation>Undo Rename Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复设置轨道名称</source>
        <translation>Redo Rename Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+4"/>
        <source>撤销粘贴</source>
        <translation>Undo Paste</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复粘贴</source>
        <translation>Redo Paste</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+58"/>
        <location line="+16"/>
        <location line="+18"/>
        <source>撤销删除空格</source>
        <translation>Undo Delete Blank Cells</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-34"/>
        <location line="+16"/>
        <location line="+18"/>
        <source>恢复删除空格</source>
        <translation>Redo Delete Blank Cells</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-79"/>
        <source>撤销设置轨道透明度</source>
        <translation>Undo Set Track Opacity</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复设置轨道透明度</source>
        <translation>Redo Set Track Opacity</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+2"/>
        <source>撤销删除帧格</source>
        <translation>Undo Delete Frame Cells</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复删除帧格</source>
        <translation>Redo Delete Frame Cells</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-1"/>
        <source>撤销插入帧格</source>
        <translation>Undo Insert Frame Cells</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复插入帧格</source>
        <translation>Redo Insert Frame Cells</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+2"/>
        <source>撤销填充时长</source>
        <translation>Undo Fill Duration</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复填充时长</source>
        <translation>Redo Fill Duration</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-221"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="-3"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="+31"/>
        <source>无法继续撤销了</source>
        <translation>Nothing more to undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+2"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="+1"/>
        <source>无法继续恢复了</source>
        <translation>Nothing more to redo</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+89"/>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+5"/>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerFlip.cpp" line="+106"/>
        <source>已盖印画布到新图层</source>
        <translation>The canvas was stamped onto a new layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-81"/>
        <location line="+94"/>
        <source>保存完毕</source>
        <translation>Saved</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-109"/>
        <source>正在保存</source>
        <translation>Saving</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+32"/>
        <location filename="../engine/EngineTextsTable.h" line="+1"/>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="+182"/>
        <source>成功导入%1个画笔</source>
        <translation>%1 brushes imported</translation>
    </message>
    <message>
        <location line="-14"/>
        <location filename="../engine/EngineTextsTable.h" line="+1"/>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="+2"/>
        <source>成功导入%1个画笔，失败%2个画笔</source>
        <translation>%1 brushes imported, %2 brushes failed</translation>
    </message>
    <message>
        <location filename="../engine/EngineTextsTable.h" line="+1"/>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="-6"/>
        <source>导入画笔失败</source>
        <translation>The brushes could not be imported</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内置笔刷无法进行此操作</source>
        <translation>This cannot be done with a built-in brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerAttr.cpp" line="+187"/>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="+203"/>
        <location filename="../engine/paint/layers/OrvGLView_layerFlip.cpp" line="-67"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="+248"/>
        <location filename="../engine/paint/strokes/OrvGLView_strokeSubmit.cpp" line="+324"/>
        <location filename="../engine/paint/tools/OrvGLView_gradient.cpp" line="+304"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="+613"/>
        <location filename="../engine/paint/tools/OrvGLView_shape.cpp" line="+148"/>
        <source>当前图层已锁定</source>
        <translation>The current layer is locked</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="-5"/>
        <source>不支持图层组的合并操作</source>
        <translation>Layer groups cannot be merged</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="+87"/>
        <location filename="../engine/paint/layers/OrvGLView_layerGroup.cpp" line="+144"/>
        <source>当前图层组已锁定</source>
        <translation>The current layer group is locked</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="+6"/>
        <location line="+94"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="+129"/>
        <location line="+153"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+93"/>
        <source>当前选择包含锁定项</source>
        <translation>The selection holds locked items</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/strokes/OrvGLView_strokeSubmit.cpp" line="+0"/>
        <location filename="../engine/paint/tools/OrvGLView_gradient.cpp" line="-2"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-4"/>
        <location filename="../engine/paint/tools/OrvGLView_shape.cpp" line="-1"/>
        <source>不能在隐藏图层上绘画</source>
        <translation>You cannot paint on a hidden layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/strokes/OrvGLView_strokeSubmit.cpp" line="-10"/>
        <location filename="../engine/paint/tools/OrvGLView_gradient.cpp" line="-2"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-4"/>
        <location filename="../engine/paint/tools/OrvGLView_shape.cpp" line="-1"/>
        <source>不能在图层组上绘画</source>
        <translation>You cannot paint on a layer group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="+213"/>
        <location filename="../engine/paint/view/OrvPaintView_importImage.cpp" line="+52"/>
        <source>不能在图层组上进行此操作</source>
        <translation>This cannot be done on a layer group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selection.cpp" line="+313"/>
        <source>魔术棒不能对图层组采样</source>
        <translation>The magic wand cannot sample a layer group</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerFlip.cpp" line="+29"/>
        <location filename="../engine/paint/layers/OrvGLView_layerInsert.cpp" line="+22"/>
        <location filename="../engine/paint/layers/OrvGLView_layerShared.cpp" line="+53"/>
        <source>不能再添加图层了</source>
        <translation>No more layers can be added</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="-182"/>
        <location line="+72"/>
        <location line="+118"/>
        <source>不能删除最后图层</source>
        <translation>The last layer cannot be deleted</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="-290"/>
        <source>当前图层为第一图层，无法向下合并</source>
        <translation>The current layer is the bottom layer and cannot be merged down</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMove.cpp" line="+212"/>
        <source>移动失败，可用图层数不足</source>
        <translation>Moving failed: not enough layers are available</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerGroup.cpp" line="-77"/>
        <source>添加图层组失败，可用图层数不足</source>
        <translation>The layer group could not be added: not enough layers are available</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerGroup.cpp" line="+2"/>
        <location filename="../engine/paint/layers/OrvGLView_layerShared.cpp" line="+2"/>
        <source>添加帧失败，可用图层数不足</source>
        <translation>The frame could not be added: not enough layers are available</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMask.cpp" line="+94"/>
        <source>不能再添加图层蒙版了</source>
        <translation>No more layer masks can be added</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerClip.cpp" line="+152"/>
        <source>第一个图层不能设置剪贴蒙版</source>
        <translation>The bottom layer cannot be a clipping mask</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/draft/DraftOpenTexts.h" line="+18"/>
        <source>图层数据损坏</source>
        <translation>The layer&apos;s data is damaged</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_replay.cpp" line="-1"/>
        <source>抱歉，此草稿过程缺失，无法使用修复草稿功能</source>
        <translation>Sorry, this draft&apos;s painting record is missing, so it cannot be repaired</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-416"/>
        <source>选区外部无法填充</source>
        <translation>You cannot fill outside the selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/tools/OrvGLView_gradient.cpp" line="-152"/>
        <location line="+275"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-18"/>
        <source>填充范围过大, 填充失败!</source>
        <translation>The area to fill is too large; the fill failed!</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+294"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="+187"/>
        <source>创建新图层失败</source>
        <translation>The new layer could not be made</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>多选图层操作暂不支持到新图层</source>
        <translation>Several selected layers cannot be moved to a new layer yet</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selection.cpp" line="-145"/>
        <source>不能从空图层建立选区</source>
        <translation>A selection cannot be made from an empty layer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_deform.cpp" line="+90"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="-306"/>
        <source>没有选中图层</source>
        <translation>No layer is selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_deform.cpp" line="+47"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+7"/>
        <source>没有选中内容</source>
        <translation>Nothing is selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="-59"/>
        <source>导入内容为空</source>
        <translation>There is nothing to import</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>吸管工具初始化失败</source>
        <translation>The eyedropper could not start</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/frames/OrvGLView_animTracks.cpp" line="+65"/>
        <source>不能删除最后轨道</source>
        <translation>The last track cannot be deleted</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/frames/OrvGLView_animTracks.cpp" line="+24"/>
        <source>不能剪切最后轨道</source>
        <translation>The last track cannot be cut</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>当前存在剪切内容，请粘贴后再进行操作</source>
        <translation>Something has been cut. Please paste it first</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-22"/>
        <location filename="../engine/manager/AutoSaveManager.cpp" line="+89"/>
        <location filename="../engine/paint/draft/OrvGLView_autoSave.cpp" line="+36"/>
        <source>自动保存数据写入草稿文件失败! errorCode=%1 请尝试手动保存并联系官方解决!</source>
        <translation>Auto-save could not write to the draft file! errorCode=%1 Please save by hand and contact support!</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushManagerQueries.cpp" line="+44"/>
        <source>柏油面</source>
        <translation>Asphalt</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草地</source>
        <translation>Grass</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>粗糙纸纹</source>
        <translation>Rough paper</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>打磨</source>
        <translation>Sanded</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>地毯</source>
        <translation>Carpet</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>鹅卵石</source>
        <translation>Pebbles</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>方块</source>
        <translation>Squares</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>干燥路面</source>
        <translation>Dry road</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>干燥墨渍</source>
        <translation>Dry ink stain</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>干燥水彩</source>
        <translation>Dry watercolour</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>灰调</source>
        <translation>Grey tone</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>浸透水彩</source>
        <translation>Soaked watercolour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颗粒1</source>
        <translation>Grain 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>拉丝</source>
        <translation>Brushed</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>棉纸</source>
        <translation>Cotton paper</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>墨渍</source>
        <translation>Ink stain</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>墨渍2</source>
        <translation>Ink stain 2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>泥块</source>
        <translation>Clay</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>破败水泥</source>
        <translation>Worn concrete</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>破裂橡胶</source>
        <translation>Cracked rubber</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>沙子</source>
        <translation>Sand</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>砂纸</source>
        <translation>Sandpaper</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面1</source>
        <translation>Stone 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面2</source>
        <translation>Stone 2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>石面3</source>
        <translation>Stone 3</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面4</source>
        <translation>Stone 4</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面5</source>
        <translation>Stone 5</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>树皮</source>
        <translation>Bark</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>水彩纹理1</source>
        <translation>Watercolour texture 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>水彩纹理2</source>
        <translation>Watercolour texture 2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩纸</source>
        <translation>Watercolour paper</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>水纹</source>
        <translation>Ripples</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>塑料</source>
        <translation>Plastic</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>椭圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>橡胶籽</source>
        <translation>Rubber seeds</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>星</source>
        <translation>Star</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>宣纸1</source>
        <translation>Rice paper 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>宣纸2</source>
        <translation>Rice paper 2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>宣纸3</source>
        <translation>Rice paper 3</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油画布1</source>
        <translation>Oil canvas 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油画布2</source>
        <translation>Oil canvas 2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油画布3</source>
        <translation>Oil canvas 3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油墨污渍1</source>
        <translation>Ink smudge 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油墨污渍2</source>
        <translation>Ink smudge 2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油墨污渍3</source>
        <translation>Ink smudge 3</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油墨污渍4</source>
        <translation>Ink smudge 4</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>云絮</source>
        <translation>Cloud wisps</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>褶皱纸</source>
        <translation>Crumpled paper</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>紊纹</source>
        <translation>Turbulence</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>波浪1</source>
        <translation>Waves 1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>波浪2</source>
        <translation>Waves 2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>海洋</source>
        <translation>Ocean</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>三角</source>
        <translation>Triangles</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>树木</source>
        <translation>Trees</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushManagerShare.cpp" line="+115"/>
        <source>引擎解析画笔文件失败</source>
        <translation>The brush file could not be parsed</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+549"/>
        <source>未解析到任何画笔数据</source>
        <translation>No brush data was found</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>创建目标笔刷组失败</source>
        <translation>The target brush package could not be made</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="-301"/>
        <location line="+7"/>
        <location line="+112"/>
        <source>解析画笔数据失败</source>
        <translation>The brush data could not be parsed</translation>
    </message>
    <message>
        <location line="-97"/>
        <location line="+114"/>
        <source>写入画笔图标失败</source>
        <translation>The brush icon could not be written</translation>
    </message>
    <message>
        <location line="-113"/>
        <location line="+116"/>
        <source>写入画笔形状纹理失败</source>
        <translation>The brush shape texture could not be written</translation>
    </message>
    <message>
        <location line="-114"/>
        <location line="+117"/>
        <source>写入画笔纹理失败</source>
        <translation>The brush texture could not be written</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+26"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="-64"/>
        <source>画笔起始位置无效：%1</source>
        <translation>Invalid brush start position: %1</translation>
    </message>
    <message>
        <location line="-3"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+19"/>
        <source>读取画笔数据失败，流状态：%1</source>
        <translation>The brush data could not be read, stream status: %1</translation>
    </message>
    <message>
        <location line="-2"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+6"/>
        <source>下一画笔位置无效：%1，当前位置：%2</source>
        <translation>Invalid next brush position: %1, current position: %2</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+5"/>
        <source>无法定位画笔数据：%1</source>
        <translation>The brush data cannot be located: %1</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+54"/>
        <source>写入双重画笔形状纹理失败</source>
        <translation>The dual brush shape texture could not be written</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>写入双重画笔纹理失败</source>
        <translation>The dual brush texture could not be written</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>无法打开画笔文件</source>
        <translation>The brush file cannot be opened</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>文件太大，打开文件失败！</source>
        <translation>The file is too large to open!</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>无效的画笔文件头</source>
        <translation>Invalid brush file header</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>读取画笔文件头失败</source>
        <translation>The brush file header could not be read</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>文件名与文件内容不匹配！</source>
        <translation>The file name does not match the file&apos;s content!</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>文件大小不匹配</source>
        <translation>The file size does not match</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的画笔版本</source>
        <translation>Unsupported brush version</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+1"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+4"/>
        <source>画笔数量超过上限：%1</source>
        <translation>Too many brushes; the limit is %1</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="-107"/>
        <source>无法读取笔刷文件，导入失败！</source>
        <translation>The brush file cannot be read; the import failed!</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>笔刷文件太大，导入失败！</source>
        <translation>The brush file is too large; the import failed!</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>笔刷数据无法读取</source>
        <translation>The brush data cannot be read</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>笔尖图像无法读取</source>
        <translation>The brush tip image cannot be read</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>创建画笔失败</source>
        <translation>The brush could not be made</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushWraperAssist.cpp" line="+134"/>
        <source>内置笔刷不能交换主笔刷和辅助笔刷</source>
        <translation>A built-in brush cannot swap its main and secondary brushes</translation>
    </message>
    <message>
        <location filename="../engine/manager/DraftPackage.cpp" line="+19"/>
        <source>未找到指定文件，请检查文件路径</source>
        <translation>The file was not found. Please check the file path</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>文件无法读取或内容不完整</source>
        <translation>The file cannot be read or is incomplete</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>文件格式不正确或文件已损坏</source>
        <translation>The file&apos;s format is wrong or the file is damaged</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>导入的草稿无法保存</source>
        <translation>The imported draft cannot be saved</translation>
    </message>
    <message>
        <location filename="../engine/OrvEngineViews.cpp" line="-4"/>
        <source>笔刷系统尚未初始化，请稍后再试！</source>
        <translation>The brushes are not ready yet. Please try again shortly!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>笔刷系统初始化失败，请重启Orvina再试！</source>
        <translation>The brushes could not be loaded. Please restart Orvina and try again!</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/DraftOpenTexts.h" line="-8"/>
        <source>内存不足-1, 加载草稿失败!</source>
        <translation>Not enough memory (-1); the draft could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-2, 加载草稿失败!</source>
        <translation>Not enough memory (-2); the draft could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-3, 加载草稿失败!</source>
        <translation>Not enough memory (-3); the draft could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿数据损坏, 加载草稿错误!</source>
        <translation>The draft&apos;s data is damaged; the draft could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图层数据损坏, 加载草稿错误!</source>
        <translation>The layer data is damaged; the draft could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>系统不支持当前草稿尺寸</source>
        <translation>This system does not support the draft&apos;s size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>由于当前草稿图层尺寸过大或数量过多，导致草稿加载失败！</source>
        <translation>The draft&apos;s layers are too large or too many; the draft could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>加载草稿时，部分图层数据损坏，已跳过！</source>
        <translation>Some layer data was damaged and was skipped while loading the draft!</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../engine/psd/PsdHelper_read.cpp" line="+59"/>
        <location line="+182"/>
        <source>草稿文件写入失败</source>
        <translation>The draft file could not be written</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-8"/>
        <location filename="../engine/paint/draft/DraftOpenTexts.h" line="+2"/>
        <source>草稿的图层组嵌套超过%1层，无法打开</source>
        <translation>The draft&apos;s layer groups are nested more than %1 deep and cannot be opened</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/DraftOpenTexts.h" line="+2"/>
        <location filename="../engine/paint/frames/OrvGLView_wiggly.cpp" line="+80"/>
        <source>此抖动画布缺少必要图层，暂时无法绘画。请使用【修复草稿】修复后再试。</source>
        <translation>This wiggle canvas lacks layers it needs, so you cannot paint on it now. Please use [Repair draft] and try again.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>画布准备未完成, 加载草稿失败!</source>
        <translation>The canvas was not ready; the draft could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>画布创建失败, 加载草稿失败!</source>
        <translation>The canvas could not be made; the draft could not be loaded!</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_autoSave.cpp" line="-1"/>
        <source>自动保存失败，请确保可用内存充足！</source>
        <translation>Auto-save failed. Please make sure there is enough free memory!</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_draftCopy.cpp" line="+15"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="+110"/>
        <source>复制草稿数据失败，请稍后重试！</source>
        <translation>The draft&apos;s data could not be copied. Please try again later!</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_openImage.cpp" line="+36"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="-111"/>
        <location line="+15"/>
        <location filename="../engine/paint/transform/OrvGLView_transformReplay.cpp" line="+211"/>
        <source>加载图片错误！</source>
        <translation>The picture could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>保存图片错误！</source>
        <translation>The picture could not be saved!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-3, 加载图片失败!</source>
        <translation>Not enough memory (-3); the picture could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-3, 加载GIF失败!</source>
        <translation>Not enough memory (-3); the GIF could not be loaded!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GIF图片帧数超过当前系统限制, 无法创建动画画布!</source>
        <translation>The GIF has more frames than this system allows; no animation canvas can be made!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>帧动画不可用, 加载GIF失败!</source>
        <translation>Frame animation is not available; the GIF could not be loaded!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GIF图片已损坏, 加载GIF失败!</source>
        <translation>The GIF is damaged and could not be loaded!</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="+31"/>
        <source>封面图保存失败！</source>
        <translation>The cover could not be saved!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>草稿保存失败：画布暂时无响应，请稍后重试！</source>
        <translation>The draft could not be saved: the canvas is not answering. Please try again shortly!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>草稿保存失败：无法备份草稿文件，请检查磁盘是否可用后重试！</source>
        <translation>The draft could not be saved: its file could not be backed up. Please check the disk and try again!</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-18"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="+143"/>
        <location line="+52"/>
        <source>数据写入草稿文件失败! errorCode=%1 请检查磁盘是否可用后重试！</source>
        <translation>The data could not be written to the draft file! errorCode=%1 Please check the disk and try again!</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="-51"/>
        <location line="+142"/>
        <source>数据写入草稿文件失败! errorCode=%1 请立即联系官方解决!</source>
        <translation>The data could not be written to the draft file! errorCode=%1 Please contact support at once!</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="-110"/>
        <location line="+10"/>
        <location line="+104"/>
        <source>图层数据保存失败，errorCode=%1</source>
        <translation>The layer data could not be saved, errorCode=%1</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="+32"/>
        <source>调整尺寸后的图层保存失败，请重试保存后再导出草稿。</source>
        <translation>The resized layers could not be saved. Please save again before exporting the draft.</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-5"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="+10"/>
        <source>调整尺寸后的草稿保存失败，errorCode=%1，请重试保存。</source>
        <translation>The resized draft could not be saved, errorCode=%1. Please save again.</translation>
    </message>
    <message>
        <location filename="../engine/paint/filter/OrvGLView_filter.cpp" line="+100"/>
        <source>不能在图层组上进行当前操作</source>
        <translation>This cannot be done on a layer group</translation>
    </message>
    <message>
        <location line="+155"/>
        <location line="+12"/>
        <location line="+32"/>
        <source>由于内存不足，滤镜提交失败，请关闭其他程序再试！</source>
        <translation>Not enough memory to apply the filter. Please close other programs and try again!</translation>
    </message>
    <message>
        <location filename="../engine/paint/input/OrvGLView_EventGesture.cpp" line="+94"/>
        <source>当前画布不可旋转，请修改设置后再操作！</source>
        <translation>The canvas cannot be rotated now. Please change the setting first!</translation>
    </message>
    <message>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="-199"/>
        <source>抖动画布不支持删除图层</source>
        <translation>Layers cannot be deleted on a wiggle canvas</translation>
    </message>
    <message>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="+133"/>
        <source>请先取消剪切蒙版状态再合并!</source>
        <translation>Please release the clipping mask before merging!</translation>
    </message>
    <message>
        <location filename="../engine/paint/replay/ReplayManager_dispatch.cpp" line="+171"/>
        <source>播放过程中复制图层组失败（可能原因：内存或显存不足），继续播放会发生画面错误。</source>
        <translation>A layer group could not be copied during playback (possibly not enough memory or video memory); playing on will show wrong pictures.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>如果继续播放请点击“播放”按钮，后续播放会跳过错误不再提示！</source>
        <translation>To play on, click “Play”; later errors are skipped without notice!</translation>
    </message>
    <message>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+10"/>
        <source>抱歉，由于当前草稿图层尺寸过大或数量过多，无法继续播放！</source>
        <translation>Sorry, the draft&apos;s layers are too large or too many to play on!</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>草稿过程记录不完整，只播放了其中完整的部分。</source>
        <translation>The draft&apos;s painting record is incomplete; only its complete part was played.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>抱歉，由于当前草稿图层尺寸过大或数量过多，恢复草稿发生错误。请更换设备尝试当前操作！</source>
        <translation>Sorry, the draft&apos;s layers are too large or too many, and restoring the draft failed. Please try this on another device!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在修复草稿</source>
        <translation>Repairing the draft</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在恢复草稿</source>
        <translation>Restoring the draft</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>修复完成！</source>
        <translation>Repair finished!</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>草稿过程记录已损坏，修复只恢复了损坏之前的部分，未自动保存，原草稿文件保持不变。保存时将另存为新草稿。</source>
        <translation>The draft&apos;s painting record is damaged; the repair restored only the part before the damage. Nothing was saved automatically and the original draft is unchanged. Saving makes a new draft.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>修复未完成，当前画面不会保存到原草稿上，只能另存为新草稿。</source>
        <translation>The repair did not finish; the current picture will not be saved over the original draft, only as a new draft.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>修复草稿</source>
        <translation>Repair draft</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+4"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="-5"/>
        <source>已修复为新草稿“%1”，损坏的草稿保持原样。</source>
        <translation>Repaired as the new draft “%1”; the damaged draft is kept as it was.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+2"/>
        <source>以下图层的文件已丢失，打开后为空白：%1。</source>
        <translation>The files of these layers are lost and open blank: %1.</translation>
    </message>
    <message>
        <location line="-13"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+2"/>
        <source>以下图层的文件已丢失，打开后为空白：%1。
可以从绘画过程修复草稿：修复只重画丢失或损坏的图层。是否现在修复？</source>
        <translation>The files of these layers are lost and open blank: %1.
The draft can be repaired from its painting record: the repair redraws only the lost or damaged layers. Repair now?</translation>
    </message>
    <message>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+2"/>
        <source>暂不修复</source>
        <translation>Not now</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+16"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+2"/>
        <source>已另存为新草稿“%1”，原草稿保持不变。</source>
        <translation>Saved as the new draft “%1”; the original draft is unchanged.</translation>
    </message>
    <message>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+5"/>
        <source>视频合成初始化失败, 请确保系统内存和显存充足后再试!</source>
        <translation>The video could not be started. Please make sure there is enough memory and video memory and try again!</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>视频保存失败, 请检查存储空间和保存位置后再试!</source>
        <translation>The video could not be saved. Please check the free space and the save location and try again!</translation>
    </message>
    <message>
        <location filename="../engine/paint/resize/OrvGLView_resize.cpp" line="+223"/>
        <source>画布尺寸太小，请调整尺寸</source>
        <translation>The canvas is too small. Please change the size</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>画布尺寸太大，请调整尺寸</source>
        <translation>The canvas is too large. Please change the size</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>新画布范围未包含当前画布内容，请调整位置或尺寸</source>
        <translation>The new canvas does not hold the current canvas&apos;s content. Please change the position or size</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+21"/>
        <source>内存不足, 修改画布尺寸失败!</source>
        <translation>Not enough memory; the canvas size could not be changed!</translation>
    </message>
    <message>
        <location line="-14"/>
        <location filename="../engine/paint/view/OrvPaintView_toolModes.cpp" line="+862"/>
        <source>正在调整画布尺寸</source>
        <translation>Changing the canvas size</translation>
    </message>
    <message>
        <location line="+132"/>
        <location filename="../engine/paint/view/OrvPaintView_toolModes.cpp" line="-373"/>
        <source>正在处理画布任务</source>
        <translation>Working on the canvas</translation>
    </message>
    <message>
        <location filename="../engine/paint/strokes/OrvGLView_strokeSubmit.cpp" line="-84"/>
        <location line="+9"/>
        <source>撤销数据写入失败, 操作已取消</source>
        <translation>The undo data could not be written; the action was cancelled</translation>
    </message>
    <message>
        <location filename="../engine/paint/thumbs/OrvGLView_pickColor.cpp" line="+127"/>
        <source>当前操作不支持右键取色</source>
        <translation>Right-click colour picking is not available now</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>取色失败，请重试</source>
        <translation>The colour could not be picked. Please try again</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>吸色工具初始化错误!</source>
        <translation>The colour picker could not start!</translation>
    </message>
    <message>
        <location filename="../engine/paint/transform/OrvGLView_deform.cpp" line="-14"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+17"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="+88"/>
        <source>发生内存错误, 请确保内存充足再操作!</source>
        <translation>A memory error happened. Please make sure there is enough memory and try again!</translation>
    </message>
    <message>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="-135"/>
        <location filename="../engine/paint/undo/OrvGLView_undoPlace.cpp" line="+171"/>
        <source>撤销变换</source>
        <translation>Undo Transform</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undoPlace.cpp" line="+0"/>
        <source>恢复变换</source>
        <translation>Redo Transform</translation>
    </message>
    <message>
        <location line="+169"/>
        <source>撤销取消选区</source>
        <translation>Undo Deselect</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复取消选区</source>
        <translation>Redo Deselect</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>撤销反选</source>
        <translation>Undo Invert Selection</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复反选</source>
        <translation>Redo Invert Selection</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>撤销从图层建立选区</source>
        <translation>Undo Selection from Layer</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复从图层建立选区</source>
        <translation>Redo Selection from Layer</translation>
    </message>
    <message>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-81"/>
        <source>撤销设置动画时长</source>
        <translation>Undo Set Animation Length</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复设置动画时长</source>
        <translation>Redo Set Animation Length</translation>
    </message>
    <message>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="-1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="-1"/>
        <source>撤销失败</source>
        <translation>Undo failed</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+2"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="+1"/>
        <source>恢复失败</source>
        <translation>Redo failed</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/AudioImportTexts.h" line="+13"/>
        <source>正在导入音频</source>
        <translation>Importing the sound</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音频文件错误</source>
        <translation>The sound file is faulty</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>录音过短，请重试</source>
        <translation>The recording is too short. Please try again</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>录音过长，请重试</source>
        <translation>The recording is too long. Please try again</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音频文件没有声音</source>
        <translation>The sound file is silent</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导入音频文件失败!</source>
        <translation>The sound file could not be imported!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导入音频文件成功!</source>
        <translation>The sound file was imported!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvGLView_init.cpp" line="+128"/>
        <source>您当前的显卡驱动不支持打开草稿，请升级显卡驱动后再试！</source>
        <translation>The graphics driver cannot open drafts. Please update the graphics driver and try again!</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>当前OpenGL环境异常，请检查显卡驱动是否正常或尝试重启OrvinaPro！</source>
        <translation>OpenGL is not working properly. Please check the graphics driver or restart OrvinaPro!</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>您当前的可用内存不足，请尝试关闭其他程序再试！</source>
        <translation>There is not enough free memory. Please close other programs and try again!</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-8"/>
        <location filename="../engine/paint/view/OrvGLView_init.cpp" line="+4"/>
        <source>您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！</source>
        <translation>The disk (%1) is short of space. Please make sure it has enough free space and try again!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvGLView_init.cpp" line="+24"/>
        <source>您当前的显卡驱动版本过低, 可能会造成绘画卡慢或程序闪退, 请及时升级显卡驱动!</source>
        <translation>The graphics driver is old and may make painting slow or the program crash; please update the graphics driver soon!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvGLView_replay.cpp" line="+630"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-263"/>
        <source>正在加载草稿</source>
        <translation>Loading the draft</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView.cpp" line="+171"/>
        <location filename="../engine/paint/view/OrvPaintView_layers.cpp" line="+289"/>
        <location line="+7"/>
        <source>当前状态不支持操作图层！</source>
        <translation>Layers cannot be changed right now!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_audio.cpp" line="+31"/>
        <source>无法剪切</source>
        <translation>Cannot cut</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-9"/>
        <source>正在创建草稿</source>
        <translation>Making the draft</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在从图片创建草稿</source>
        <translation>Making a draft from the picture</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在从PSD创建草稿</source>
        <translation>Making a draft from the PSD</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在从GIF创建草稿</source>
        <translation>Making a draft from the GIF</translation>
    </message>
    <message>
        <location line="+187"/>
        <location line="+53"/>
        <source>正在另存草稿!</source>
        <translation>Saving the draft as a copy!</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+34"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="+13"/>
        <source>保存失败
%1</source>
        <translation>Saving failed
%1</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="+77"/>
        <source>当前状态不可以关闭草稿</source>
        <translation>The draft cannot be closed right now</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>正在关闭草稿</source>
        <translation>Closing the draft</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_export.cpp" line="-198"/>
        <source>导出已取消</source>
        <translation>The export was cancelled</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+183"/>
        <source>正在导出Orvina草稿</source>
        <translation>Exporting the Orvina draft</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_export.cpp" line="-180"/>
        <location line="+226"/>
        <source>正在导出%1</source>
        <translation>Exporting %1</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_export.cpp" line="-224"/>
        <source>正在导出GIF</source>
        <translation>Exporting GIF</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在导出序列帧</source>
        <translation>Exporting the frame sequence</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在导出视频</source>
        <translation>Exporting video</translation>
    </message>
    <message>
        <location line="+92"/>
        <location filename="../engine/psd/PsdHelper_write.cpp" line="+47"/>
        <source>未加载草稿</source>
        <translation>No draft is loaded</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>正在导出PSD</source>
        <translation>Exporting PSD</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>正在导出PDF</source>
        <translation>Exporting PDF</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>导出数据写入目标文件失败!</source>
        <translation>The export could not be written to the target file!</translation>
    </message>
    <message>
        <location line="+193"/>
        <source>当前状态不支持反转画布！</source>
        <translation>The canvas cannot be flipped right now!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_importImage.cpp" line="-16"/>
        <source>请先结束当前选区操作再导入图片!</source>
        <translation>Please finish the selection before importing a picture!</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>请先结束当前变形操作再导入图片!</source>
        <translation>Please finish the transform before importing a picture!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_replay.cpp" line="+2"/>
        <source>需要播放完毕才能生成新草稿</source>
        <translation>The playback must finish before a new draft can be made</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>保存中...</source>
        <translation>Saving...</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_toolModes.cpp" line="-448"/>
        <source>请在选区状态下进行当前操作</source>
        <translation>Please make a selection first</translation>
    </message>
    <message>
        <location line="+659"/>
        <source>选中多个图层时不能变换到新图层</source>
        <translation>With several layers selected, the transform cannot go to a new layer</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_tools.cpp" line="+118"/>
        <location line="+33"/>
        <source>上一次撤销或重做未完成，请稍后再试！</source>
        <translation>The last undo or redo has not finished. Please try again shortly!</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>上一次液化撤销或重做未完成，请稍后再试！</source>
        <translation>The last liquify undo or redo has not finished. Please try again shortly!</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>上一次滤镜撤销或重做未完成，请稍后再试！</source>
        <translation>The last filter undo or redo has not finished. Please try again shortly!</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>图层组不支持文字工具，请选择图层</source>
        <translation>The text tool does not work on a layer group. Please choose a layer</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-18"/>
        <location filename="../engine/psbrush/AbrLoad.cpp" line="+18"/>
        <source>ABR文件损坏或不支持：%1</source>
        <translation>The ABR file is damaged or not supported: %1</translation>
    </message>
    <message>
        <location filename="../engine/psbrush/AbrLoad.cpp" line="+54"/>
        <source>导入笔刷失败（可用内存不足），请尝试关闭其他程序或重启Orvina后再试！</source>
        <translation>The brushes could not be imported (not enough free memory). Please close other programs or restart Orvina and try again!</translation>
    </message>
    <message>
        <location filename="../engine/psd/ImageDataSection_read.cpp" line="+48"/>
        <source>不支持的压缩方式</source>
        <translation>Unsupported compression</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+33"/>
        <source>PSD合成图数据不完整</source>
        <translation>The PSD&apos;s composite image is incomplete</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+9"/>
        <location line="+34"/>
        <location line="+25"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+459"/>
        <location line="+19"/>
        <location line="+46"/>
        <source>PSD行压缩数据不完整或越界</source>
        <translation>The PSD&apos;s compressed rows are incomplete or out of range</translation>
    </message>
    <message>
        <location line="-48"/>
        <location line="+65"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-488"/>
        <source>解析PSD过程出现异常，请稍后再试！</source>
        <translation>Something went wrong while reading the PSD. Please try again later!</translation>
    </message>
    <message>
        <location line="+18"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+562"/>
        <location filename="../engine/psd/LayerMaskSection_write.cpp" line="+32"/>
        <source>PSD色彩转换失败</source>
        <translation>The PSD&apos;s colours could not be converted</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>封面图获取失败！</source>
        <translation>The cover could not be obtained!</translation>
    </message>
    <message>
        <location line="+14"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-404"/>
        <location line="+32"/>
        <location filename="../engine/psd/LayerMaskSection_store.cpp" line="+167"/>
        <location line="+6"/>
        <source>写入图层数据错误</source>
        <translation>The layer data could not be written</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>写入封面数据错误</source>
        <translation>The cover data could not be written</translation>
    </message>
    <message>
        <location filename="../engine/psd/LayerMaskSection_write.cpp" line="+2"/>
        <source>写入目标文件失败！</source>
        <translation>The target file could not be written!</translation>
    </message>
    <message>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-86"/>
        <source>图层数据读取错误，1</source>
        <translation>The layer data could not be read, 1</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+5"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+33"/>
        <source>图层数据读取错误，%1</source>
        <translation>The layer data could not be read, %1</translation>
    </message>
    <message>
        <location line="-13"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+29"/>
        <source>PSD的图层组嵌套超过%1层，无法导入</source>
        <translation>The PSD&apos;s layer groups are nested more than %1 deep and cannot be imported</translation>
    </message>
    <message>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+35"/>
        <source>图层组结构解析错误</source>
        <translation>The layer groups&apos; structure could not be read</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>未找到有用图层</source>
        <translation>No usable layer was found</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>超过了设备最大可用图层数</source>
        <translation>More layers than this device allows</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>psd内容占用存储超过设备显存上限</source>
        <translation>The PSD&apos;s content needs more video memory than this device has</translation>
    </message>
    <message>
        <location line="+138"/>
        <source>PSD图层通道索引异常</source>
        <translation>The PSD layer&apos;s channel index is wrong</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>psd图层内容解析错误, 建议联系Orvina官方解决</source>
        <translation>The PSD layers could not be read; please contact Orvina support</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>PSD图层尺寸过大</source>
        <translation>A PSD layer is too large</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+9"/>
        <location line="+24"/>
        <source>PSD图层数据不完整</source>
        <translation>The PSD layer data is incomplete</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>PSD图层颜色通道数据不完整</source>
        <translation>The PSD layer&apos;s colour channels are incomplete</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>透明度</source>
        <translation>transparency</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>蒙版</source>
        <translation>mask</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>青色</source>
        <translation>cyan</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>洋红</source>
        <translation>magenta</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>黄色</source>
        <translation>yellow</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>黑色</source>
        <translation>black</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>红色</source>
        <translation>red</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>绿色</source>
        <translation>green</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>蓝色</source>
        <translation>blue</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-7"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+3"/>
        <source>PSD图层“%1”的%2通道无法读取，已按空白导入</source>
        <translation>The %2 channel of the PSD layer “%1” cannot be read and was imported blank</translation>
    </message>
    <message>
        <location filename="../engine/psd/LayerMaskSection_write.cpp" line="-4"/>
        <source>读取PSD图层数据失败</source>
        <translation>The PSD layer data could not be read</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>读取PSD蒙版数据失败</source>
        <translation>The PSD mask data could not be read</translation>
    </message>
    <message>
        <location filename="../engine/psd/PsdFileLayout.cpp" line="+54"/>
        <source>无效的PSD格式文件</source>
        <translation>Not a valid PSD file</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的版本</source>
        <translation>Unsupported version</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+49"/>
        <source>不支持的颜色模式</source>
        <translation>Unsupported colour mode</translation>
    </message>
    <message>
        <location line="-45"/>
        <source>无效的通道数</source>
        <translation>Invalid number of channels</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>不支持的画布宽度</source>
        <translation>Unsupported canvas width</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的画布高度</source>
        <translation>Unsupported canvas height</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的通道深度</source>
        <translation>Unsupported channel depth</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Resource Block 签名错误！</source>
        <translation>Wrong Resource Block signature!</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+21"/>
        <location filename="../engine/psd/PsdHelper_read.cpp" line="-177"/>
        <source>读取目标文件失败！%1</source>
        <translation>The target file could not be read! %1</translation>
    </message>
    <message>
        <location filename="../engine/psd/PsdHelper_read.cpp" line="+5"/>
        <source>PSD文件太大，读取失败！</source>
        <translation>The PSD file is too large to read!</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="-22"/>
        <location filename="../src/manager/DraftStoreManager.cpp" line="+295"/>
        <source>%1个草稿已导入草稿箱。%2个草稿导入失败，错误信息：%3</source>
        <translation>%1 drafts were imported into the drafts. %2 drafts could not be imported, error: %3</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintView.cpp" line="+1"/>
        <source>画布渲染环境异常，当前画布可能无法继续正常显示。请保存作品并重启软件；若问题反复出现，请升级显卡驱动或联系Orvina官方解决。</source>
        <translation>The canvas&apos;s rendering failed; the canvas may not show correctly any more. Please save your work and restart the program; if this keeps happening, update the graphics driver or contact Orvina support.</translation>
    </message>
    <message>
        <location filename="../qml/js/Shown.js" line="+35"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-193"/>
        <source>%1失败！</source>
        <translation>%1 failed!</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/PaintContext.cpp" line="+222"/>
        <source>%1(%2%)</source>
        <translation>%1 (%2%)</translation>
    </message>
    <message>
        <location line="-13"/>
        <location filename="../engine/psd/ImageDataSection_write.cpp" line="+72"/>
        <location filename="../engine/psd/PsdHelper_write.cpp" line="+14"/>
        <source>写入目标文件失败！%1</source>
        <translation>The target file could not be written! %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psd/PsdHelper_write.cpp" line="-5"/>
        <source>创建目标文件失败！%1</source>
        <translation>The target file could not be made! %1</translation>
    </message>
    <message>
        <location filename="../qml/draw/Draw.qml" line="-1104"/>
        <source>无法识别拖入的图片地址</source>
        <translation>The dropped picture&apos;s address cannot be recognised</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网络图片下载失败</source>
        <translation>The web picture could not be downloaded</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网络图片下载超时</source>
        <translation>The web picture took too long to download</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图片过大，无法导入</source>
        <translation>The picture is too large to import</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图片格式无效或无法解码</source>
        <translation>The picture&apos;s format is invalid or it cannot be decoded</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图片导入失败</source>
        <translation>The picture could not be imported</translation>
    </message>
</context>
<context>
    <name>PageBrushes</name>
    <message>
        <location filename="../qml/product/PageBrushes.qml" line="+76"/>
        <source>The file held no brush.</source>
        <translation>The file held no brush.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The brushes could not be saved on this computer.</source>
        <translation>The brushes could not be saved on this computer.</translation>
    </message>
</context>
<context>
    <name>PageTemplates</name>
    <message>
        <location filename="../qml/product/PageTemplates.qml" line="+78"/>
        <source>The template could not be saved on this computer.</source>
        <translation>The template could not be saved on this computer.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The package held no draft.</source>
        <translation>The package held no draft.</translation>
    </message>
</context>
<context>
    <name>PageUploads</name>
    <message>
        <location filename="../qml/product/PageUploads.qml" line="+30"/>
        <source>a brush package made of your brushes</source>
        <translation>a brush package made of your brushes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pictures from your computer</source>
        <translation>pictures from your computer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>a template made of your drafts</source>
        <translation>a template made of your drafts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>a video from your computer</source>
        <translation>a video from your computer</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Upload for this page?</source>
        <translation>Upload for this page?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The market page at %1 asks to upload %2. Nothing is sent until you choose what goes.</source>
        <translation>The market page at %1 asks to upload %2. Nothing is sent until you choose what goes.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Brushes for the page</source>
        <translation>Brushes for the page</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drafts for the page</source>
        <translation>Drafts for the page</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drafts</source>
        <translation>Drafts</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>This page takes at most %1. Nothing was sent.</source>
        <translation>This page takes at most %1. Nothing was sent.</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>There is nothing of this kind to upload yet.</source>
        <translation>There is nothing of this kind to upload yet.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Pictures for the page</source>
        <translation>Pictures for the page</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Video for the page</source>
        <translation>Video for the page</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Videos (*.mp4 *.mov *.webm *.mkv)</source>
        <translation>Videos (*.mp4 *.mov *.webm *.mkv)</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Uploading for the page…</source>
        <translation>Uploading for the page…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>PaintVideoWindow</name>
    <message>
        <location filename="../qml/window/PaintVideoWindow.qml" line="+53"/>
        <source>Time-lapse – %1</source>
        <translation>Time-lapse – %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+142"/>
        <source>Time-lapse</source>
        <translation>Time-lapse</translation>
    </message>
    <message>
        <location line="-122"/>
        <source>This draft cannot be found. It may have been deleted or moved.</source>
        <translation>This draft cannot be found. It may have been deleted or moved.</translation>
    </message>
    <message>
        <location line="+123"/>
        <source>time-lapse</source>
        <translation>time-lapse</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+78"/>
        <source>The export was cancelled.</source>
        <translation>The export was cancelled.</translation>
    </message>
    <message>
        <location line="-35"/>
        <source>The time-lapse of this draft cannot be played.</source>
        <translation>The time-lapse of this draft cannot be played.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The export failed.</source>
        <translation>The export failed.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The cut process could not be saved as a new draft.</source>
        <translation>The cut process could not be saved as a new draft.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Back to drafts</source>
        <translation>Back to drafts</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Follow the painter&apos;s view</source>
        <translation>Follow the painter&apos;s view</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cut here</source>
        <translation>Cut here</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cut the process after the point shown</source>
        <translation>Cut the process after the point shown</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cut the end…</source>
        <translation>Cut the end…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save the cut as a new draft</source>
        <translation>Save the cut as a new draft</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Export as MP4 video</source>
        <translation>Export as MP4 video</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Pause (Space)</source>
        <translation>Pause (Space)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play (Space)</source>
        <translation>Play (Space)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Play from the start (Home)</source>
        <translation>Play from the start (Home)</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Skip to the end (End)</source>
        <translation>Skip to the end (End)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1×</source>
        <translation>%1×</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Replay speed</source>
        <translation>Replay speed</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Exporting the video… %1%</source>
        <translation>Exporting the video… %1%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preparing the video…</source>
        <translation>Preparing the video…</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+88"/>
        <location line="+47"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="-65"/>
        <location line="+17"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Cut the last steps of the painting process (at least ten steps stay):</source>
        <translation>Cut the last steps of the painting process (at least ten steps stay):</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Export the time-lapse</source>
        <translation>Export the time-lapse</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>MP4 video (*.mp4)</source>
        <translation>MP4 video (*.mp4)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>High definition (1920 px)</source>
        <translation>High definition (1920 px)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Length</source>
        <translation>Length</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Longer, every step</source>
        <translation>Longer, every step</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Shorter</source>
        <translation>Shorter</translation>
    </message>
</context>
<context>
    <name>PhoneBindWindow</name>
    <message>
        <location filename="../qml/window/PhoneBindWindow.qml" line="+32"/>
        <location line="+112"/>
        <source>Bind phone number</source>
        <translation>Bind phone number</translation>
    </message>
    <message>
        <location line="-97"/>
        <source>This number is already bound to your account.</source>
        <translation>This number is already bound to your account.</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>A verification code was sent.</source>
        <translation>A verification code was sent.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Complete the security check, then ask for the code again.</source>
        <translation>Complete the security check, then ask for the code again.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The code could not be sent. Try again.</source>
        <translation>The code could not be sent. Try again.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The number could not be bound.</source>
        <translation>The number could not be bound.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Your account is now bound to the new number.</source>
        <translation>Your account is now bound to the new number.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Sign in first to bind a phone number to your account.</source>
        <translation>Sign in first to bind a phone number to your account.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Bound now: +%1 %2</source>
        <translation>Bound now: +%1 %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No phone number is bound to your account yet.</source>
        <translation>No phone number is bound to your account yet.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Code sent to the bound number</source>
        <translation>Code sent to the bound number</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>New phone number</source>
        <translation>New phone number</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Code sent to the new number</source>
        <translation>Code sent to the new number</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Please wait…</source>
        <translation>Please wait…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Bind</source>
        <translation>Bind</translation>
    </message>
</context>
<context>
    <name>PressureTestArea</name>
    <message>
        <location filename="../qml/settings/PressureTestArea.qml" line="+28"/>
        <source>Pen</source>
        <translation>Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pen eraser</source>
        <translation>Pen eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Touch</source>
        <translation>Touch</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mouse</source>
        <translation>Mouse</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Draw here to try the pressure</source>
        <translation>Draw here to try the pressure</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>%1 %2%</source>
        <translation>%1 %2%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pressure %1%</source>
        <translation>Pressure %1%</translation>
    </message>
</context>
<context>
    <name>ProductBrowsePage</name>
    <message>
        <location filename="../qml/product/ProductBrowsePage.qml" line="+70"/>
        <source>Results for &quot;%1&quot;</source>
        <translation>Results for &quot;%1&quot;</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Discover</source>
        <translation>Discover</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Search brushes, templates and materials</source>
        <translation>Search brushes, templates and materials</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Show more</source>
        <translation>Show more</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Nothing matches &quot;%1&quot;.</source>
        <translation>Nothing matches &quot;%1&quot;.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nothing to show yet.</source>
        <translation>Nothing to show yet.</translation>
    </message>
</context>
<context>
    <name>ProductDetailPage</name>
    <message>
        <location filename="../qml/product/ProductDetailPage.qml" line="+27"/>
        <source>No product chosen — pick one under Discover.</source>
        <translation>No product chosen — pick one under Discover.</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Product %1</source>
        <translation>Product %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>By %1</source>
        <translation>By %1</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Open the product page</source>
        <translation>Open the product page</translation>
    </message>
</context>
<context>
    <name>ProductDetailWindow</name>
    <message>
        <location filename="../qml/window/ProductDetailWindow.qml" line="+39"/>
        <source>Market</source>
        <translation>Market</translation>
    </message>
</context>
<context>
    <name>ProductNavBar</name>
    <message>
        <location filename="../qml/product/ProductNavBar.qml" line="+17"/>
        <source>Discover</source>
        <translation>Discover</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>My uploads</source>
        <translation>My uploads</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Usage guide</source>
        <translation>Usage guide</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>ProductUploadPage</name>
    <message>
        <location filename="../qml/product/ProductUploadPage.qml" line="+65"/>
        <location line="+211"/>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <location line="-211"/>
        <source>cover %1</source>
        <translation>cover %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brushes</source>
        <translation>Brushes</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+75"/>
        <source>Template</source>
        <translation>Template</translation>
    </message>
    <message>
        <location line="-74"/>
        <source>Picture</source>
        <translation>Picture</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Brushes for the package</source>
        <translation>Brushes for the package</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Drafts for the template</source>
        <translation>Drafts for the template</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drafts</source>
        <translation>Drafts</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Upload to the market</source>
        <translation>Upload to the market</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Put the cover pictures and a video of your product, a package of your brushes or a template made of your drafts into the market&apos;s store. To publish a work, open it and choose Publish in the drawing screen.</source>
        <translation>Put the cover pictures and a video of your product, a package of your brushes or a template made of your drafts into the market&apos;s store. To publish a work, open it and choose Publish in the drawing screen.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Pictures and video</source>
        <translation>Pictures and video</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brush package</source>
        <translation>Brush package</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Cover pictures…</source>
        <translation>Cover pictures…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No pictures chosen</source>
        <translation>No pictures chosen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Video…</source>
        <translation>Video…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No video chosen</source>
        <translation>No video chosen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Brushes…</source>
        <translation>Brushes…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No brushes chosen</source>
        <translation>No brushes chosen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Drafts…</source>
        <translation>Drafts…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No drafts chosen</source>
        <translation>No drafts chosen</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Cover pictures</source>
        <translation>Cover pictures</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Videos (*.mp4 *.mov *.webm *.mkv)</source>
        <translation>Videos (*.mp4 *.mov *.webm *.mkv)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The brush library has no brushes yet.</source>
        <translation>The brush library has no brushes yet.</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n brush(es) chosen</source>
        <translation>
            <numerusform>%n brush chosen</numerusform>
            <numerusform>%n brushes chosen</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>There are no drafts on the home yet.</source>
        <translation>There are no drafts on the home yet.</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n draft(s) chosen</source>
        <translation>
            <numerusform>%n draft chosen</numerusform>
            <numerusform>%n drafts chosen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProductWebPage</name>
    <message>
        <location filename="../qml/product/ProductWebPage.qml" line="+23"/>
        <source>The web view is not available in this installation.</source>
        <translation>The web view is not available in this installation.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>This page has no web address to open.</source>
        <translation>This page has no web address to open.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>ProductWebView</name>
    <message>
        <location filename="../qml/product/ProductWebView.qml" line="+60"/>
        <source>The page could not be loaded. Check the network connection and try again.</source>
        <translation>The page could not be loaded. Check the network connection and try again.</translation>
    </message>
</context>
<context>
    <name>ProfileWindow</name>
    <message>
        <location filename="../qml/account/ProfileWindow.qml" line="+27"/>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>This picture cannot be used. Choose a PNG or JPEG picture.</source>
        <translation>This picture cannot be used. Choose a PNG or JPEG picture.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Your nickname cannot be empty.</source>
        <translation>Your nickname cannot be empty.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Saving…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Your profile was saved.</source>
        <translation>Your profile was saved.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Your changes were sent for review.</source>
        <translation>Your changes were sent for review.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Your profile could not be saved.</source>
        <translation>Your profile could not be saved.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>The picture could not be uploaded.</source>
        <translation>The picture could not be uploaded.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Choose a picture</source>
        <translation>Choose a picture</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>You are signed out.</source>
        <translation>You are signed out.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Change picture…</source>
        <translation>Change picture…</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Nickname</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>About me</source>
        <translation>About me</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Gender</source>
        <translation>Gender</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Not given</source>
        <translation>Not given</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Location</source>
        <translation>Location</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Phone: %1</source>
        <translation>Phone: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No phone number bound</source>
        <translation>No phone number bound</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bind phone…</source>
        <translation>Bind phone…</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Sign out</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>PublishLookup</name>
    <message>
        <location filename="../qml/product/PublishLookup.qml" line="+106"/>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Show more</source>
        <translation>Show more</translation>
    </message>
</context>
<context>
    <name>PublishPanel</name>
    <message>
        <location filename="../qml/product/PublishPanel.qml" line="+45"/>
        <source>The video of the animation could not be made.</source>
        <translation>The video of the animation could not be made.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Open a draft to publish it.</source>
        <translation>Open a draft to publish it.</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Publishing failed.</source>
        <translation>Publishing failed.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Publish this work</source>
        <translation>Publish this work</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Let others replay how it was painted</source>
        <translation>Let others replay how it was painted</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Attach a video of the animation</source>
        <translation>Attach a video of the animation</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Factions</source>
        <translation>Factions</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ideas</source>
        <translation>Ideas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Albums</source>
        <translation>Albums</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Offered</source>
        <translation>Offered</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Find a faction by name</source>
        <translation>Find a faction by name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No factions here.</source>
        <translation>No factions here.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Find an idea by name</source>
        <translation>Find an idea by name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No ideas found.</source>
        <translation>No ideas found.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>You have no albums yet.</source>
        <translation>You have no albums yet.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Factions: %1</source>
        <translation>Factions: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ideas: %1</source>
        <translation>Ideas: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Albums: %1</source>
        <translation>Albums: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tick factions, ideas or albums to publish the work into them.</source>
        <translation>Tick factions, ideas or albums to publish the work into them.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Recommend as</source>
        <translation>Recommend as</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>No recommendation</source>
        <translation>No recommendation</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Making the video of the animation…</source>
        <translation>Making the video of the animation…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Publishing…</source>
        <translation>Publishing…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Your work is published.</source>
        <translation>Your work is published.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Publish</source>
        <translation>Publish</translation>
    </message>
</context>
<context>
    <name>ReferencePanel</name>
    <message>
        <location filename="../qml/draw/panels/ReferencePanel.qml" line="+87"/>
        <source>Add reference images</source>
        <translation>Add reference images</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.webp *.gif)</source>
        <translation>Images (*.png *.jpg *.jpeg *.bmp *.webp *.gif)</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Canvas</source>
        <translation>Canvas</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Add pictures to paint from with the import button.</source>
        <translation>Add pictures to paint from with the import button.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Add images</source>
        <translation>Add images</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove all images</source>
        <translation>Remove all images</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show in grey</source>
        <translation>Show in grey</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Mirror</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Fit to the panel</source>
        <translation>Fit to the panel</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Undo the turning</source>
        <translation>Undo the turning</translation>
    </message>
</context>
<context>
    <name>RestoreDraftsDialog</name>
    <message>
        <location filename="../qml/home/RestoreDraftsDialog.qml" line="+18"/>
        <source>Restore drafts</source>
        <translation>Restore drafts</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>These folders were found. Tick the drafts to put back on the home:</source>
        <translation>These folders were found. Tick the drafts to put back on the home:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No draft folders were found in this folder.</source>
        <translation>No draft folders were found in this folder.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>ServerCall</name>
    <message>
        <location filename="../qml/product/ServerCall.qml" line="+55"/>
        <source>The server&apos;s answer could not be read. Try again later.</source>
        <translation>The server&apos;s answer could not be read. Try again later.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The server refused the request (status %1).</source>
        <translation>The server refused the request (status %1).</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The server answered with an error (HTTP %1). Try again later.</source>
        <translation>The server answered with an error (HTTP %1). Try again later.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Could not reach the server. Check the network connection and try again.</source>
        <translation>Could not reach the server. Check the network connection and try again.</translation>
    </message>
</context>
<context>
    <name>SetAsideEdits</name>
    <message>
        <location filename="../qml/home/cloud/SetAsideEdits.qml" line="+33"/>
        <source>These cloud changes could not be made. Your drafts here are unchanged; send them again or give them up.</source>
        <translation>These cloud changes could not be made. Your drafts here are unchanged; send them again or give them up.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>%1 — waits for the change above</source>
        <translation>%1 — waits for the change above</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 — the server said: %2</source>
        <translation>%1 — the server said: %2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send this change to the cloud again</source>
        <translation>Send this change to the cloud again</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Discard</source>
        <translation>Discard</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Give this change up and undo it here</source>
        <translation>Give this change up and undo it here</translation>
    </message>
</context>
<context>
    <name>SettingsDrawingPage</name>
    <message>
        <location filename="../qml/settings/SettingsDrawingPage.qml" line="+113"/>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>While drawing</source>
        <translation>While drawing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>While hovering</source>
        <translation>While hovering</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drawing and hovering</source>
        <translation>Drawing and hovering</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Eraser, then back</source>
        <translation>Eraser, then back</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last tool, then back</source>
        <translation>Last tool, then back</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eyedropper</source>
        <translation>Eyedropper</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip the canvas</source>
        <translation>Flip the canvas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nothing</source>
        <translation>Nothing</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Drawing</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Changes take effect at once and are kept for the next start.</source>
        <translation>Changes take effect at once and are kept for the next start.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cursors</source>
        <translation>Cursors</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brush cursor</source>
        <translation>Brush cursor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eraser cursor</source>
        <translation>Eraser cursor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brush outline</source>
        <translation>Brush outline</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Circle</source>
        <translation>Circle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation>Outline</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tip shape in colour</source>
        <translation>Tip shape in colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The brush&apos;s own cursor</source>
        <translation>The brush&apos;s own cursor</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Show the system pointer over the canvas</source>
        <translation>Show the system pointer over the canvas</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pen</source>
        <translation>Pen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pressure changes the stroke</source>
        <translation>Pressure changes the stroke</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lower pen button</source>
        <translation>Lower pen button</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upper pen button</source>
        <translation>Upper pen button</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The pen&apos;s eraser end erases</source>
        <translation>The pen&apos;s eraser end erases</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draw with one finger on a touch screen</source>
        <translation>Draw with one finger on a touch screen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Colour picking</source>
        <translation>Colour picking</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A picked colour sets the brush to full opacity</source>
        <translation>A picked colour sets the brush to full opacity</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add picked colours to the recent colours</source>
        <translation>Add picked colours to the recent colours</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A long press picks a colour</source>
        <translation>A long press picks a colour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pick from the current layer only</source>
        <translation>Pick from the current layer only</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Canvas</source>
        <translation>Canvas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The canvas can be rotated</source>
        <translation>The canvas can be rotated</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smooth the pixels when zoomed in</source>
        <translation>Smooth the pixels when zoomed in</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show the pixel grid when zoomed in</source>
        <translation>Show the pixel grid when zoomed in</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snap the stroke&apos;s angle</source>
        <translation>Snap the stroke&apos;s angle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snap strokes to lines</source>
        <translation>Snap strokes to lines</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light table opacity</source>
        <translation>Light table opacity</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Stroke to shape</source>
        <translation>Stroke to shape</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Holding the pen still turns a stroke into a shape</source>
        <translation>Holding the pen still turns a stroke into a shape</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hold for (ms)</source>
        <translation>Hold for (ms)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The shape keeps the stroke&apos;s pressure</source>
        <translation>The shape keeps the stroke&apos;s pressure</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drafts whose undo history is kept</source>
        <translation>Drafts whose undo history is kept</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Undo reaches back past the last opening of a draft</source>
        <translation>Undo reaches back past the last opening of a draft</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep a restore point, so that leaving without saving goes back to the last save</source>
        <translation>Keep a restore point, so that leaving without saving goes back to the last save</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Animation</source>
        <translation>Animation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Onion skin</source>
        <translation>Onion skin</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frames before</source>
        <translation>Frames before</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tint before</source>
        <translation>Tint before</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frames after</source>
        <translation>Frames after</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tint after</source>
        <translation>Tint after</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nearest frame&apos;s opacity (%)</source>
        <translation>Nearest frame&apos;s opacity (%)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fade per frame (%)</source>
        <translation>Fade per frame (%)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The onion skin wraps round the ends</source>
        <translation>The onion skin wraps round the ends</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frames a new frame lasts</source>
        <translation>Frames a new frame lasts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Playback</source>
        <translation>Playback</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+12"/>
        <source>Loop</source>
        <translation>Loop</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Once</source>
        <translation>Once</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Ping-pong</source>
        <translation>Ping-pong</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Positions one insert opens</source>
        <translation>Positions one insert opens</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GIF preview plays</source>
        <translation>GIF preview plays</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Twice</source>
        <translation>Twice</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3 times</source>
        <translation>3 times</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open a GIF as an animation</source>
        <translation>Open a GIF as an animation</translation>
    </message>
</context>
<context>
    <name>SettingsHelper</name>
    <message>
        <location filename="../src/helper/DataFolderTransfer.cpp" line="-100"/>
        <source>草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。</source>
        <translation>Drafts cannot be stored in the program&apos;s installation folder or a folder inside it. Please choose another place.</translation>
    </message>
</context>
<context>
    <name>SettingsShortcutsPage</name>
    <message>
        <location filename="../qml/settings/SettingsShortcutsPage.qml" line="+54"/>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Press the new key for “%1”. Escape leaves it as it was.</source>
        <translation>Press the new key for “%1”. Escape leaves it as it was.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>“%1” now has the key “%2”.</source>
        <translation>“%1” now has the key “%2”.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Keyboard shortcuts</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Click a key and press the new one. The keys work on the canvas at once and are kept for the next start.</source>
        <translation>Click a key and press the new one. The keys work on the canvas at once and are kept for the next start.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Sets of keys</source>
        <translation>Sets of keys</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Name of this set</source>
        <translation>Name of this set</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Save set</source>
        <translation>Save set</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” now holds these keys.</source>
        <translation>“%1” now holds these keys.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The keys are kept as “%1”.</source>
        <translation>The keys are kept as “%1”.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Reset to defaults</source>
        <translation>Reset to defaults</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The keys are back to their defaults.</source>
        <translation>The keys are back to their defaults.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Use</source>
        <translation>Use</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The keys of “%1” are in use.</source>
        <translation>The keys of “%1” are in use.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” was deleted.</source>
        <translation>“%1” was deleted.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Press a key…</source>
        <translation>Press a key…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” has no key now.</source>
        <translation>“%1” has no key now.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Brush keys</source>
        <translation>Brush keys</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A brush row&apos;s menu in the brush panel gives the brush a key: “Set shortcut…”.</source>
        <translation>A brush row&apos;s menu in the brush panel gives the brush a key: “Set shortcut…”.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The brush “%1” has no key now.</source>
        <translation>The brush “%1” has no key now.</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <location filename="../qml/settings/SettingsWindow.qml" line="+30"/>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+133"/>
        <source>Restart now</source>
        <translation>Restart now</translation>
    </message>
    <message>
        <location line="+54"/>
        <location line="+71"/>
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <location line="-66"/>
        <source>Pen and tablet</source>
        <translation>Pen and tablet</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Drawing</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+308"/>
        <source>Data folder</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <location line="-302"/>
        <source>Help (%1 new)</source>
        <translation>Help (%1 new)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Shortcuts</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Replay a work</source>
        <translation>Replay a work</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Dark theme</source>
        <translation>Dark theme</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>The dark theme keeps the area around the canvas neutral and calm, so colours are easier to judge.</source>
        <translation>The dark theme keeps the area around the canvas neutral and calm, so colours are easier to judge.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Background picture</source>
        <translation>Background picture</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Choose picture…</source>
        <translation>Choose picture…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Shown behind your drafts on the home screen. PNG or JPEG; a large picture is made smaller.</source>
        <translation>Shown behind your drafts on the home screen. PNG or JPEG; a large picture is made smaller.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Interface scale</source>
        <translation>Interface scale</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The new scale takes effect when Orvina starts again.</source>
        <translation>The new scale takes effect when Orvina starts again.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Choose a background picture</source>
        <translation>Choose a background picture</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg)</source>
        <translation>Pictures (*.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Pressure curve</source>
        <translation>Pressure curve</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Left to right: how hard you press. Bottom to top: how strong the stroke gets. Press to add a point, drag to shape, double-click a point to remove it.</source>
        <translation>Left to right: how hard you press. Bottom to top: how strong the stroke gets. Press to add a point, drag to shape, double-click a point to remove it.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Straight line</source>
        <translation>Straight line</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tablet</source>
        <translation>Tablet</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tablet interface</source>
        <translation>Tablet interface</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Windows Ink</source>
        <translation>Windows Ink</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>WinTab</source>
        <translation>WinTab</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The new choice takes effect when Orvina starts again.</source>
        <translation>The new choice takes effect when Orvina starts again.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This system offers one tablet interface; the choice is kept for the systems that offer both.</source>
        <translation>This system offers one tablet interface; the choice is kept for the systems that offer both.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Try the other interface when the pen lags or has no pressure.</source>
        <translation>Try the other interface when the pen lags or has no pressure.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Orvina can start again now to use it.</source>
        <translation>Orvina can start again now to use it.</translation>
    </message>
</context>
<context>
    <name>ShortcutTexts</name>
    <message>
        <location filename="../qml/js/ShortcutTexts.js" line="+9"/>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste a picture</source>
        <translation>Paste a picture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide or show the panels</source>
        <translation>Hide or show the panels</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fit the canvas to the window</source>
        <translation>Fit the canvas to the window</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brush</source>
        <translation>Brush</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eraser</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smudge</source>
        <translation>Smudge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Liquefy</source>
        <translation>Liquefy</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection</source>
        <translation>Selection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Transform</source>
        <translation>Transform</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gradient</source>
        <translation>Gradient</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shapes</source>
        <translation>Shapes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Perspective guides</source>
        <translation>Perspective guides</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colour picker</source>
        <translation>Colour picker</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hand</source>
        <translation>Hand</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotate view</source>
        <translation>Rotate view</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lasso fill</source>
        <translation>Lasso fill</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>“%1” is already the key of “%2”. Clear it there first.</source>
        <translation>“%1” is already the key of “%2”. Clear it there first.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” already selects the brush “%2”. Remove that brush key first.</source>
        <translation>“%1” already selects the brush “%2”. Remove that brush key first.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This key cannot be a shortcut: space, Escape and Return keep their own work.</source>
        <translation>This key cannot be a shortcut: space, Escape and Return keep their own work.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Give the set a name of up to 40 characters.</source>
        <translation>Give the set a name of up to 40 characters.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There are too many already: remove one first.</source>
        <translation>There are too many already: remove one first.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The shortcuts could not be saved.</source>
        <translation>The shortcuts could not be saved.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” could not be read. It was set aside and its defaults are in use.</source>
        <translation>“%1” could not be read. It was set aside and its defaults are in use.</translation>
    </message>
</context>
<context>
    <name>StartCalls</name>
    <message>
        <location filename="../qml/home/StartCalls.qml" line="+127"/>
        <source>Orvina&apos;s logs were sent.</source>
        <translation>Orvina&apos;s logs were sent.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Orvina&apos;s logs were not sent: %1</source>
        <translation>Orvina&apos;s logs were not sent: %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The update logs were sent.</source>
        <translation>The update logs were sent.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The update logs were not sent: %1</source>
        <translation>The update logs were not sent: %1</translation>
    </message>
</context>
<context>
    <name>StartNotice</name>
    <message>
        <location filename="../qml/home/StartNotice.qml" line="+90"/>
        <source>Learn more</source>
        <translation>Learn more</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TestWindow</name>
    <message>
        <location filename="../qml/window/TestWindow.qml" line="+22"/>
        <source>Test tools</source>
        <translation>Test tools</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Orvina will crash at once, as on a fault in its code. A crash report is written.</source>
        <translation>Orvina will crash at once, as on a fault in its code. A crash report is written.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina will stop with a fatal error message. A crash report is written.</source>
        <translation>Orvina will stop with a fatal error message. A crash report is written.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina&apos;s main thread will stop answering for good; the hang watchdog should notice it.</source>
        <translation>Orvina&apos;s main thread will stop answering for good; the hang watchdog should notice it.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A background thread will stay busy until Orvina ends.</source>
        <translation>A background thread will stay busy until Orvina ends.</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Failures</source>
        <translation>Failures</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Crash</source>
        <translation>Crash</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fatal error</source>
        <translation>Fatal error</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Freeze the main thread</source>
        <translation>Freeze the main thread</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Busy background thread</source>
        <translation>Busy background thread</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Go on</source>
        <translation>Go on</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Hang watchdog</source>
        <translation>Hang watchdog</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Block the main thread for 10 s every 5 s</source>
        <translation>Block the main thread for 10 s every 5 s</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Write a report when Orvina hangs</source>
        <translation>Write a report when Orvina hangs</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Restart the watchdog</source>
        <translation>Restart the watchdog</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Drawing</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Show the drawing tips bar</source>
        <translation>Show the drawing tips bar</translation>
    </message>
</context>
<context>
    <name>TimelineOnionPopup</name>
    <message>
        <location filename="../qml/draw/panels/TimelineOnionPopup.qml" line="+82"/>
        <source>Frames before</source>
        <translation>Frames before</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tint before</source>
        <translation>Tint before</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Frames after</source>
        <translation>Frames after</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tint after</source>
        <translation>Tint after</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Nearest opacity %</source>
        <translation>Nearest opacity %</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Fade per frame %</source>
        <translation>Fade per frame %</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Wrap around the ends of the timeline</source>
        <translation>Wrap around the ends of the timeline</translation>
    </message>
</context>
<context>
    <name>TimelinePanel</name>
    <message>
        <location filename="../qml/draw/panels/TimelinePanel.qml" line="+243"/>
        <source>Some clips lie past the new end: they are kept, but not played or exported.</source>
        <translation>Some clips lie past the new end: they are kept, but not played or exported.</translation>
    </message>
    <message>
        <location line="+156"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Length (s)</source>
        <translation>Length (s)</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Loop</source>
        <translation>Loop</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Once</source>
        <translation>Once</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ping-pong</source>
        <translation>Ping-pong</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Play only the range</source>
        <translation>Play only the range</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>To</source>
        <translation>To</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Onion skin</source>
        <translation>Onion skin</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Onion skin options</source>
        <translation>Onion skin options</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Volume %1%</source>
        <translation>Volume %1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Split the sound at the head</source>
        <translation>Split the sound at the head</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Add a frame</source>
        <translation>Add a frame</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Span</source>
        <translation>Span</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Frames a new frame lasts</source>
        <translation>Frames a new frame lasts</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate the frame</source>
        <translation>Duplicate the frame</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cut the frame</source>
        <translation>Cut the frame</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Copy the frame</source>
        <translation>Copy the frame</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Paste at the active position</source>
        <translation>Paste at the active position</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete the frame</source>
        <translation>Delete the frame</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Insert empty positions at the head</source>
        <translation>Insert empty positions at the head</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Positions one insert opens</source>
        <translation>Positions one insert opens</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Remove the position at the head</source>
        <translation>Remove the position at the head</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Add a track</source>
        <translation>Add a track</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+893"/>
        <source>Import a sound</source>
        <translation>Import a sound</translation>
    </message>
    <message>
        <location line="-885"/>
        <source>Stop recording</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Record a sound</source>
        <translation>Record a sound</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Saving the recording…</source>
        <translation>Saving the recording…</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Frame %1</source>
        <translation>Frame %1</translation>
    </message>
    <message>
        <location line="+94"/>
        <source>Play range starts here</source>
        <translation>Play range starts here</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Play range ends here</source>
        <translation>Play range ends here</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Play the whole timeline</source>
        <translation>Play the whole timeline</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>Show or hide the track</source>
        <translation>Show or hide the track</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Opacity %1%</source>
        <translation>Opacity %1%</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Track actions</source>
        <translation>Track actions</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Track “%1”</source>
        <translation>Track “%1”</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+507"/>
        <source>Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <location line="-502"/>
        <location line="+507"/>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="-502"/>
        <location line="+507"/>
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <location line="-502"/>
        <source>Paste here</source>
        <translation>Paste here</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Move up</source>
        <translation>Move up</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move down</source>
        <translation>Move down</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Insert 1 empty position</source>
        <translation>Insert 1 empty position</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Insert %1 empty positions</source>
        <translation>Insert %1 empty positions</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove the frame position</source>
        <translation>Remove the frame position</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete track</source>
        <translation>Delete track</translation>
    </message>
    <message>
        <location line="+472"/>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Split the sound here</source>
        <translation>Split the sound here</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</source>
        <translation>Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</translation>
    </message>
</context>
<context>
    <name>UpdateDownload</name>
    <message>
        <location filename="../qml/update/UpdateDownload.qml" line="+42"/>
        <source>The update&apos;s download address is not valid.</source>
        <translation>The update&apos;s download address is not valid.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>There is no folder to download the update into. Check that the data folder can be written.</source>
        <translation>There is no folder to download the update into. Check that the data folder can be written.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>The download failed: %1</source>
        <translation>The download failed: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>HTTP status %1</source>
        <translation>HTTP status %1</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The downloaded installer is not signed by Orvina&apos;s publisher, so it was not started.</source>
        <translation>The downloaded installer is not signed by Orvina&apos;s publisher, so it was not started.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The update helper is missing from Orvina&apos;s folder. Please reinstall Orvina.</source>
        <translation>The update helper is missing from Orvina&apos;s folder. Please reinstall Orvina.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The update could not be started (%1).</source>
        <translation>The update could not be started (%1).</translation>
    </message>
</context>
<context>
    <name>UpdateWindow</name>
    <message>
        <location filename="../qml/window/UpdateWindow.qml" line="+24"/>
        <source>Update Orvina</source>
        <translation>Update Orvina</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Downloading… %1 MB of %2 MB (%3%)</source>
        <translation>Downloading… %1 MB of %2 MB (%3%)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Downloading… %1 MB</source>
        <translation>Downloading… %1 MB</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Orvina %1 is available</source>
        <translation>Orvina %1 is available</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>You have version %1.</source>
        <translation>You have version %1.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>What&apos;s new</source>
        <translation>What&apos;s new</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Checking the installer…</source>
        <translation>Checking the installer…</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The download was stopped. It goes on from where it stopped when you start it again.</source>
        <translation>The download was stopped. It goes on from where it stopped when you start it again.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina closes now so that the update can be installed.</source>
        <translation>Orvina closes now so that the update can be installed.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>This update is required to go on using Orvina. Install it now, or quit Orvina.</source>
        <translation>This update is required to go on using Orvina. Install it now, or quit Orvina.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Skip this version</source>
        <translation>Skip this version</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quit Orvina</source>
        <translation>Quit Orvina</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume download</source>
        <translation>Resume download</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
</context>
<context>
    <name>UserController</name>
    <message>
        <location filename="../src/controller/UserController.cpp" line="+26"/>
        <source>头像文件不存在，请重新选择</source>
        <translation>The avatar file does not exist. Please choose again</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>头像上传初始化失败</source>
        <translation>The avatar upload could not start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>头像上传失败，请检查网络连接</source>
        <translation>The avatar could not be uploaded. Please check the network connection</translation>
    </message>
</context>
<context>
    <name>WeChatLoginWindow</name>
    <message>
        <location filename="../qml/window/WeChatLoginWindow.qml" line="+30"/>
        <source>Sign in with WeChat</source>
        <translation>Sign in with WeChat</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>This sign-in was not started here. Scan the new code.</source>
        <translation>This sign-in was not started here. Scan the new code.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Signing in…</source>
        <translation>Signing in…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>WeChat sign-in is not available: no web site is set up.</source>
        <translation>WeChat sign-in is not available: no web site is set up.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>WeChat sign-in cannot be shown: the web view is not available.</source>
        <translation>WeChat sign-in cannot be shown: the web view is not available.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The server&apos;s answer had no account in it. Try again later.</source>
        <translation>The server&apos;s answer had no account in it. Try again later.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Signing in with WeChat did not work. Try again.</source>
        <translation>Signing in with WeChat did not work. Try again.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Scan the code with WeChat on your phone and agree there to sign in.</source>
        <translation>Scan the code with WeChat on your phone and agree there to sign in.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>New code</source>
        <translation>New code</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WebPage</name>
    <message>
        <location filename="../qml/web/WebPage.qml" line="+51"/>
        <source>error %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>The page could not be loaded</source>
        <translation>The page could not be loaded</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Check the network connection and try again. (%1)</source>
        <translation>Check the network connection and try again. (%1)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>WebWindow</name>
    <message>
        <location filename="../qml/window/WebWindow.qml" line="+23"/>
        <source>Web page</source>
        <translation>Web page</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>This address cannot be opened here.</source>
        <translation>This address cannot be opened here.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
</context>
<context>
    <name>WorkReplaySection</name>
    <message>
        <location filename="../qml/settings/WorkReplaySection.qml" line="+40"/>
        <source>Type the number of a published work.</source>
        <translation>Type the number of a published work.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The server&apos;s answer names no usable work.</source>
        <translation>The server&apos;s answer names no usable work.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The work&apos;s archive has no address to download from.</source>
        <translation>The work&apos;s archive has no address to download from.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The replay could not be opened.</source>
        <translation>The replay could not be opened.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Work %1 is playing in the time-lapse window.</source>
        <translation>Work %1 is playing in the time-lapse window.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The work could not be unpacked: %1</source>
        <translation>The work could not be unpacked: %1</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Replay a work</source>
        <translation>Replay a work</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Plays how a published work was painted. Its draft is downloaded into the data folder once and kept there.</source>
        <translation>Plays how a published work was painted. Its draft is downloaded into the data folder once and kept there.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Work number</source>
        <translation>Work number</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Unpacking work %1…</source>
        <translation>Unpacking work %1…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Downloading work %1…</source>
        <translation>Downloading work %1…</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../qml/main.qml" line="+46"/>
        <source>Logs</source>
        <translation>Logs</translation>
    </message>
    <message>
        <location filename="../src/main/StartupProgram.cpp" line="-195"/>
        <source>Startup failed</source>
        <translation>Startup failed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cannot initialize orvwebview.dll: %1</source>
        <translation>Cannot initialize orvwebview.dll: %1</translation>
    </message>
</context>
</TS>
