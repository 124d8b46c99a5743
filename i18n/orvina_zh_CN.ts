<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Account</name>
    <message>
        <location filename="../qml/account/Account.js" line="+30"/>
        <source>The server&apos;s answer could not be read. Try again later.</source>
        <translation>无法读取服务器的回复，请稍后再试。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The server cannot be reached. Check your network connection and try again.</source>
        <translation>无法连接服务器，请检查网络连接后重试。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The server could not handle the request (error %1). Try again later.</source>
        <translation>服务器无法处理该请求（错误 %1），请稍后再试。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Enter your phone number.</source>
        <translation>请输入手机号。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This is not a valid phone number.</source>
        <translation>手机号格式不正确。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Enter the verification code.</source>
        <translation>请输入验证码。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The verification code is 4 to 8 digits.</source>
        <translation>验证码为 4 到 8 位数字。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enter your password.</source>
        <translation>请输入密码。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose a password of at least 6 characters.</source>
        <translation>密码至少需要 6 个字符。</translation>
    </message>
</context>
<context>
    <name>AccountButton</name>
    <message>
        <location filename="../qml/account/AccountButton.qml" line="+36"/>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>My account</source>
        <translation>我的账号</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Profile</source>
        <translation>个人资料</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Bind phone number</source>
        <translation>绑定手机号</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sign out</source>
        <translation>退出登录</translation>
    </message>
</context>
<context>
    <name>BrushKeyDialog</name>
    <message>
        <location filename="../qml/draw/panels/BrushKeyDialog.qml" line="+78"/>
        <source>Press the key that selects “%1”</source>
        <translation>按下用于选择“%1”的按键</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Its key now: %1</source>
        <translation>当前按键：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>It has no key yet. Escape leaves it so.</source>
        <translation>它还没有按键。按 Esc 保持不变。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Remove key</source>
        <translation>移除按键</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>BrushLibraryDialog</name>
    <message>
        <location filename="../qml/draw/panels/BrushLibraryDialog.qml" line="+16"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+124"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>A round tip, no picture</source>
        <translation>圆形笔尖，没有图片</translation>
    </message>
</context>
<context>
    <name>BrushPanel</name>
    <message>
        <location filename="../qml/draw/panels/BrushPanel.qml" line="+180"/>
        <source>The package could not be made.</source>
        <translation>无法创建笔刷组。</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+283"/>
        <source>My brushes</source>
        <translation>我的笔刷</translation>
    </message>
    <message>
        <location line="-279"/>
        <source>The brush could not be made.</source>
        <translation>无法创建笔刷。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Built-in brushes cannot be deleted.</source>
        <translation>内置笔刷不能删除。</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Built-in packages cannot be deleted.</source>
        <translation>内置笔刷组不能删除。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Some brushes could not be moved.</source>
        <translation>部分笔刷未能移动。</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>1 brush exported.</source>
        <translation>已导出 1 个笔刷。</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 brushes exported.</source>
        <translation>已导出 %1 个笔刷。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The brushes could not be exported.</source>
        <translation>笔刷导出失败。</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>1 brush imported.</source>
        <translation>已导入 1 个笔刷。</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 brushes imported.</source>
        <translation>已导入 %1 个笔刷。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No brush could be imported.</source>
        <translation>没有可导入的笔刷。</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Brushes</source>
        <translation>笔刷</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+3"/>
        <source>New package</source>
        <translation>新建笔刷组</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+11"/>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>New brush from this one</source>
        <translation>以此笔刷新建</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>New brush</source>
        <translation>新建笔刷</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 copy</source>
        <translation>%1 副本</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+261"/>
        <source>Import brushes</source>
        <translation>导入笔刷</translation>
    </message>
    <message>
        <location line="-252"/>
        <source>Brush settings</source>
        <translation>笔刷设置</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Recent</source>
        <translation>最近使用</translation>
    </message>
    <message>
        <location line="+162"/>
        <source>Loading brushes…</source>
        <translation>正在加载笔刷…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brushes you use appear here.</source>
        <translation>用过的笔刷会显示在这里。</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>This package has no brushes.</source>
        <translation>此笔刷组中没有笔刷。</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brush files (*.abr *.bru *.lbru)</source>
        <translation>笔刷文件 (*.abr *.bru *.lbru)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Photoshop brushes (*.abr)</source>
        <translation>Photoshop 笔刷 (*.abr)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Export brushes</source>
        <translation>导出笔刷</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Leaf brush files (*.lbru)</source>
        <translation>柳叶笔刷文件 (*.lbru)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brush files (*.bru)</source>
        <translation>笔刷文件 (*.bru)</translation>
    </message>
    <message>
        <location line="+50"/>
        <location line="+59"/>
        <source>Rename…</source>
        <translation>重命名…</translation>
    </message>
    <message>
        <location line="-55"/>
        <source>Rename brush</source>
        <translation>重命名笔刷</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+59"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="-46"/>
        <source>Move to “%1”</source>
        <translation>移动到“%1”</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Set shortcut…</source>
        <translation>设置快捷键…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Export %1 brushes…</source>
        <translation>导出 %1 个笔刷…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete %1 brushes…</source>
        <translation>删除 %1 个笔刷…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete…</source>
        <translation>删除…</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete brushes</source>
        <translation>删除笔刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the brush &quot;%1&quot;? This cannot be undone.</source>
        <translation>删除笔刷“%1”？此操作无法撤销。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete %1 brushes? This cannot be undone.</source>
        <translation>删除 %1 个笔刷？此操作无法撤销。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+40"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Rename package</source>
        <translation>重命名笔刷组</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Export package…</source>
        <translation>导出笔刷组…</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Delete package…</source>
        <translation>删除笔刷组…</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete package</source>
        <translation>删除笔刷组</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the package &quot;%1&quot; and all its brushes? This cannot be undone.</source>
        <translation>删除笔刷组“%1”及其中所有笔刷？此操作无法撤销。</translation>
    </message>
    <message>
        <location line="-612"/>
        <source>The package could not be moved.</source>
        <translation>无法移动这个笔刷组。</translation>
    </message>
</context>
<context>
    <name>BrushPresetPicker</name>
    <message>
        <location filename="../qml/draw/panels/BrushPresetPicker.qml" line="+67"/>
        <source>This file cannot be used as a picture.</source>
        <translation>此文件无法用作图片。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Your own picture…</source>
        <translation>自定义图片…</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>A picture for the brush tip</source>
        <translation>笔尖图片</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>A picture for the brush texture</source>
        <translation>笔刷纹理图片</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Loading…</source>
        <translation>正在加载…</translation>
    </message>
</context>
<context>
    <name>BrushSettingsView</name>
    <message>
        <location filename="../qml/draw/panels/BrushSettingsView.qml" line="+51"/>
        <source>Basic</source>
        <translation>基础</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+355"/>
        <source>Dual brush</source>
        <translation>双重笔刷</translation>
    </message>
    <message>
        <location line="-354"/>
        <location line="+453"/>
        <source>Tip</source>
        <translation>笔尖</translation>
    </message>
    <message>
        <location line="-452"/>
        <source>Stroke</source>
        <translation>笔触</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+560"/>
        <source>Texture</source>
        <translation>纹理</translation>
    </message>
    <message>
        <location line="-559"/>
        <source>Render</source>
        <translation>渲染</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+366"/>
        <location line="+284"/>
        <source>Pressure</source>
        <translation>压感</translation>
    </message>
    <message>
        <location line="-649"/>
        <source>Brush</source>
        <translation>笔刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location line="+150"/>
        <source>Editing the dual brush</source>
        <translation>正在编辑双重笔刷</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill opacity</source>
        <translation>填充不透明度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Outline</source>
        <translation>描边</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draw the outline</source>
        <translation>绘制描边</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline width</source>
        <translation>描边宽度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline keeps its own colour</source>
        <translation>描边使用独立颜色</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Blur</source>
        <translation>模糊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blur steps</source>
        <translation>模糊步数</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Blur size</source>
        <translation>模糊大小</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Paint</source>
        <translation>绘画</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+61"/>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <location line="-60"/>
        <location line="+62"/>
        <source>Flow</source>
        <translation>流量</translation>
    </message>
    <message>
        <location line="-60"/>
        <source>Stabiliser</source>
        <translation>防抖</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smoothing</source>
        <translation>平滑</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>This brush has no dual brush. Choose one to paint along with it.</source>
        <translation>此笔刷没有双重笔刷。选择一个笔刷与它一起绘画。</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Attach as dual brush</source>
        <translation>设为双重笔刷</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Edit the dual brush</source>
        <translation>编辑双重笔刷</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Use the dual brush</source>
        <translation>使用双重笔刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+211"/>
        <location line="+30"/>
        <source>Blend mode</source>
        <translation>混合模式</translation>
    </message>
    <message>
        <location line="-224"/>
        <source>Its own pressure curve</source>
        <translation>独立压感曲线</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Swap with the main brush</source>
        <translation>与主笔刷交换</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Remove the dual brush</source>
        <translation>移除双重笔刷</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Choose a tip…</source>
        <translation>选择笔尖…</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Use the tip picture</source>
        <translation>使用笔尖图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invert the tip</source>
        <translation>反转笔尖</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Square tip</source>
        <translation>方形笔尖</translation>
    </message>
    <message>
        <location line="-201"/>
        <location line="+202"/>
        <source>Hardness</source>
        <translation>硬度</translation>
    </message>
    <message>
        <location line="-249"/>
        <source>Outline brush: %1</source>
        <translation>描边笔刷：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The outline is drawn with the brush&apos;s own stroke.</source>
        <translation>描边使用此笔刷自身的笔触绘制。</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Draw the outline with this brush</source>
        <translation>用此笔刷绘制描边</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Outline brush</source>
        <translation>描边笔刷</translation>
    </message>
    <message>
        <location line="+205"/>
        <source>Roundness</source>
        <translation>圆度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spacing</source>
        <translation>间距</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+36"/>
        <source>Jitter</source>
        <translation>抖动</translation>
    </message>
    <message>
        <location line="-35"/>
        <source>Size jitter</source>
        <translation>大小抖动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle jitter</source>
        <translation>角度抖动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Roundness jitter</source>
        <translation>圆度抖动</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Taper</source>
        <translation>笔锋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Taper the ends</source>
        <translation>两端渐细</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start length</source>
        <translation>起笔长度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>End length</source>
        <translation>收笔长度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>End size</source>
        <translation>收笔大小</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>End opacity</source>
        <translation>收笔不透明度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scatter</source>
        <translation>散布</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scatter the dabs</source>
        <translation>散布笔迹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Count</source>
        <translation>数量</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Opacity jitter</source>
        <translation>不透明度抖动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spacing jitter</source>
        <translation>间距抖动</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Choose a texture…</source>
        <translation>选择纹理…</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Use the texture</source>
        <translation>使用纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invert the texture</source>
        <translation>反转纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Lay over the whole canvas</source>
        <translation>铺满整个画布</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+2"/>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Same offset for every dab</source>
        <translation>每个笔迹偏移相同</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Random offset</source>
        <translation>随机偏移</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Blending</source>
        <translation>混合</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Transmit</source>
        <translation>传递</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Edges</source>
        <translation>边缘</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pixel pen</source>
        <translation>像素笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No antialiasing</source>
        <translation>无抗锯齿</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <source>Hollow</source>
        <translation>空心</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Colour jitter</source>
        <translation>颜色抖动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vary the colour</source>
        <translation>颜色变化</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+6"/>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+6"/>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+6"/>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Colour by pressure</source>
        <translation>压感控制颜色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pressure changes the colour</source>
        <translation>压感改变颜色</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Tip colour</source>
        <translation>笔尖颜色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The tip keeps its own colours</source>
        <translation>笔尖保留自身颜色</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Pressure changes the stroke</source>
        <translation>压感改变笔触</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse the pressure</source>
        <translation>反转压感</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Minimum size follows the size</source>
        <translation>最小大小跟随大小</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minimum size</source>
        <translation>最小大小</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minimum opacity</source>
        <translation>最小不透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minimum flow</source>
        <translation>最小流量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tilt</source>
        <translation>倾斜</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tilt changes the stroke</source>
        <translation>倾斜改变笔触</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Pressure curve of this brush</source>
        <translation>此笔刷的压感曲线</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Straight line</source>
        <translation>直线</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Save as default</source>
        <translation>保存为默认</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Made by</source>
        <translation>作者</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Built in</source>
        <translation>内置</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Engine</source>
        <translation>引擎</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Current</source>
        <translation>当前</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Legacy</source>
        <translation>旧版</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <location line="-360"/>
        <source>A round tip, no picture</source>
        <translation>圆形笔尖，没有图片</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>No texture</source>
        <translation>没有纹理</translation>
    </message>
</context>
<context>
    <name>CaptchaWindow</name>
    <message>
        <location filename="../qml/window/CaptchaWindow.qml" line="+25"/>
        <source>Security check</source>
        <translation>安全验证</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Checking…</source>
        <translation>正在验证…</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The security check cannot be shown: the web view is not available.</source>
        <translation>无法显示安全验证：网页视图不可用。</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The check was not accepted. Try again.</source>
        <translation>验证未通过，请重试。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Show that you are not a program: complete the check below.</source>
        <translation>请完成下方验证，证明您不是程序。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>New check</source>
        <translation>换一个</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ChooserPopup</name>
    <message numerus="yes">
        <location filename="../qml/product/ChooserPopup.qml" line="+18"/>
        <source>%n chosen</source>
        <translation>
            <numerusform>已选 %n 项</numerusform>
        </translation>
    </message>
    <message>
        <location line="+180"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Choose</source>
        <translation>选择</translation>
    </message>
</context>
<context>
    <name>ClassroomWindow</name>
    <message>
        <location filename="../qml/course/ClassroomWindow.qml" line="+36"/>
        <source>Classroom</source>
        <translation>课堂</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Guide</source>
        <translation>入门指南</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>%1 learned · %2 praised</source>
        <translation>%1 人学过 · %2 人点赞</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Show more</source>
        <translation>显示更多</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>No courses here yet.</source>
        <translation>这里还没有课程。</translation>
    </message>
</context>
<context>
    <name>CloudBadge</name>
    <message>
        <location filename="../qml/home/cloud/CloudBadge.qml" line="+30"/>
        <source>No answer %1%</source>
        <translation>无响应 %1%</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synced</source>
        <translation>已同步</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Queued</source>
        <translation>排队中</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Conflict</source>
        <translation>冲突</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Newer in cloud</source>
        <translation>云端较新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cloud</source>
        <translation>云端</translation>
    </message>
</context>
<context>
    <name>CloudBar</name>
    <message>
        <location filename="../qml/home/cloud/CloudBar.qml" line="+18"/>
        <source>%1 of %2 used</source>
        <translation>已用 %1 / 共 %2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Checking your cloud…</source>
        <translation>正在检查云端…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Downloading “%1” to open it…</source>
        <translation>正在下载“%1”以打开…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Syncing…</source>
        <translation>正在同步…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some drafts could not be synced; their covers say why.</source>
        <translation>部分草稿未能同步，封面上显示了原因。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cloud drafts are up to date</source>
        <translation>云端草稿已是最新</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fetch your cloud drafts again</source>
        <translation>重新获取云端草稿</translation>
    </message>
</context>
<context>
    <name>CloudDeskWindow</name>
    <message>
        <location filename="../qml/desk/CloudDeskWindow.qml" line="+21"/>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brushes</source>
        <translation>笔刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leaf brushes</source>
        <translation>柳叶笔刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Templates</source>
        <translation>模板</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Cloud desk</source>
        <translation>云盘</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Not in a folder</source>
        <translation>未归入文件夹</translation>
    </message>
    <message>
        <location line="+86"/>
        <source>New folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Folder &quot;%1&quot; made</source>
        <translation>已创建文件夹“%1”</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Rename folder</source>
        <translation>重命名文件夹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Folder renamed</source>
        <translation>文件夹已重命名</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete folder</source>
        <translation>删除文件夹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete &quot;%1&quot; and the files in it from the cloud desk? This cannot be undone.</source>
        <translation>从云盘删除“%1”及其中的文件？此操作无法撤销。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+28"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Folder deleted</source>
        <translation>文件夹已删除</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Rename file</source>
        <translation>重命名文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>File renamed</source>
        <translation>文件已重命名</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete file</source>
        <translation>删除文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete &quot;%1&quot; from the cloud desk? This cannot be undone.</source>
        <translation>从云盘删除“%1”？此操作无法撤销。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>File deleted</source>
        <translation>文件已删除</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>File moved</source>
        <translation>文件已移动</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Pictures are downloaded into %1 now.</source>
        <translation>图片现在下载到 %1。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>This file has no address to download from.</source>
        <translation>此文件没有可下载的地址。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The download folder cannot be used.</source>
        <translation>无法使用该下载文件夹。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Downloading &quot;%1&quot;…</source>
        <translation>正在下载“%1”…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Saved to %1</source>
        <translation>已保存到 %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Putting &quot;%1&quot; on the home…</source>
        <translation>正在把“%1”放入草稿箱…</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Drafts to upload</source>
        <translation>要上传的草稿</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drafts</source>
        <translation>草稿</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Leaf brushes to upload</source>
        <translation>要上传的柳叶笔刷</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brushes to upload</source>
        <translation>要上传的笔刷</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Sign in to use the cloud desk</source>
        <translation>登录后使用云盘</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Your brushes, pictures and templates are kept on the server for your account.</source>
        <translation>您的笔刷、图片和模板保存在服务器上您的账号下。</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>No file matches &quot;%1&quot;.</source>
        <translation>没有与“%1”匹配的文件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No files here yet — upload some or move files in.</source>
        <translation>这里还没有文件——上传一些或移入文件。</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>&quot;%1&quot; is on the home now.</source>
        <translation>“%1”已放入草稿箱。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;%1&quot; held no draft that could be put on the home.</source>
        <translation>“%1”中没有可放入草稿箱的草稿。</translation>
    </message>
    <message>
        <location line="-189"/>
        <location line="+204"/>
        <source>&quot;%1&quot; was added to the brush library.</source>
        <translation>“%1”已添加到笔刷库。</translation>
    </message>
    <message>
        <location line="-202"/>
        <location line="+204"/>
        <source>&quot;%1&quot; could not be added to the brush library: the file is not a brush package.</source>
        <translation>无法将“%1”添加到笔刷库：该文件不是笔刷组。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>There are no drafts on the home yet.</source>
        <translation>草稿箱中还没有草稿。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The brush library has no brushes of this kind yet.</source>
        <translation>笔刷库中还没有此类笔刷。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Upload pictures</source>
        <translation>上传图片</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Choose where downloaded pictures go</source>
        <translation>选择下载图片的保存位置</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose</source>
        <translation>选择</translation>
    </message>
</context>
<context>
    <name>CloudDraftImplManager</name>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerUpload.cpp" line="+434"/>
        <source>Unable to resolve the cloud folder. Refresh and try again.</source>
        <translation>无法确定云端文件夹，请刷新后重试。</translation>
    </message>
</context>
<context>
    <name>CloudDraftMenu</name>
    <message>
        <location filename="../qml/home/cloud/CloudDraftMenu.qml" line="+20"/>
        <source>Download and open</source>
        <translation>下载并打开</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel download</source>
        <translation>取消下载</translation>
    </message>
</context>
<context>
    <name>CloudSync</name>
    <message>
        <location filename="../qml/home/cloud/CloudSync.qml" line="+82"/>
        <source>Waiting for another download to finish</source>
        <translation>正在等待另一个下载完成</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Downloading… %1% The cloud is not answering; still trying.</source>
        <translation>正在下载… %1% 云端没有响应，仍在重试。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Downloading… %1%</source>
        <translation>正在下载… %1%</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Uploading… %1%</source>
        <translation>正在上传… %1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+365"/>
        <source>The last sync failed.</source>
        <translation>上次同步失败。</translation>
    </message>
    <message>
        <location line="-363"/>
        <source>Conflict: %1</source>
        <translation>冲突：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sync failed: %1</source>
        <translation>同步失败：%1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>In the cloud</source>
        <translation>在云端</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Waiting to sync</source>
        <translation>等待同步</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Newer in the cloud</source>
        <translation>云端较新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Synced</source>
        <translation>已同步</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>This draft is no longer in your cloud.</source>
        <translation>此草稿已不在您的云端。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” has not reached the cloud yet, so there is nothing to download.</source>
        <translation>“%1”尚未上传到云端，没有可下载的内容。</translation>
    </message>
    <message>
        <source>Another draft is being downloaded. Try again when it is done.</source>
        <translation type="vanished">另一个草稿正在下载，请等它完成后再试。</translation>
    </message>
    <message>
        <location line="+221"/>
        <source>The cloud could not be reached (%1). Your drafts on this computer are safe.</source>
        <translation>无法连接云端（%1）。此电脑上的草稿安然无恙。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The cloud could not be reached. Your drafts on this computer are safe.</source>
        <translation>无法连接云端。此电脑上的草稿安然无恙。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>“%1” was downloaded but could not be found among your drafts.</source>
        <translation>“%1”已下载，但在您的草稿中找不到它。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>“%1” could not be downloaded: %2</source>
        <translation>“%1”下载失败：%2</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>“%1” was changed on another device as well. The cloud&apos;s version takes its place here; your version is kept as a copy named “%1-副本”.</source>
        <translation>“%1”在另一台设备上也被修改了。此处已换成云端的版本；您的版本保留为名为“%1-副本”的副本。</translation>
    </message>
    <message>
        <source>an answer that could not be read</source>
        <translation type="vanished">无法读取的回复</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Your cloud space is full. Delete drafts from the cloud or switch their sync off to make room.</source>
        <translation>您的云端空间已满。请从云端删除草稿或关闭其云同步以腾出空间。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A draft was changed on another device while you changed it here. Your version is kept as a copy ending in “-副本” and uploaded; the cloud&apos;s version can be downloaded from the draft.</source>
        <translation>您在此修改草稿时，它在另一台设备上也被修改了。您的版本已保留为以“-副本”结尾的副本并上传；云端的版本可以从该草稿下载。</translation>
    </message>
    <message>
        <location line="-46"/>
        <source>Deleted from your cloud.</source>
        <translation>已从你的云端删除。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The drafts were not deleted from your cloud; they show here again.</source>
        <translation>草稿没有从你的云端删除，已重新显示在这里。</translation>
    </message>
    <message>
        <location line="-37"/>
        <source>“%1” is in your cloud now.</source>
        <translation>“%1”已上传到你的云端。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>“%1” could not be uploaded: %2</source>
        <translation>“%1”无法上传：%2</translation>
    </message>
</context>
<context>
    <name>CodeButton</name>
    <message>
        <location filename="../qml/account/CodeButton.qml" line="+22"/>
        <source>Sending…</source>
        <translation>正在发送…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resend (%1 s)</source>
        <translation>重新发送（%1 秒）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resend code</source>
        <translation>重新发送验证码</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Get code</source>
        <translation>获取验证码</translation>
    </message>
</context>
<context>
    <name>ColourCard</name>
    <message>
        <location filename="../qml/draw/panels/ColourCard.qml" line="+38"/>
        <source>The colour card file could not be read. It was set aside and an empty card started.</source>
        <translation>无法读取色卡文件。已将其另存备份，并新建了一张空色卡。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The colour card could not be saved.</source>
        <translation>无法保存色卡。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The colour card is full: remove a colour first.</source>
        <translation>色卡已满：请先移除一个颜色。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Colour card</source>
        <translation>色卡</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Add colours here to keep them for every draft.</source>
        <translation>在这里添加颜色，所有草稿都能使用。</translation>
    </message>
</context>
<context>
    <name>ColourPanel</name>
    <message>
        <location filename="../qml/draw/panels/ColourPanel.qml" line="+236"/>
        <source>Back colour</source>
        <translation>背景色</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Fore colour</source>
        <translation>前景色</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Swap fore and back colour</source>
        <translation>交换前景色和背景色</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Pick a colour from the window</source>
        <translation>从窗口中取色</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Square</source>
        <translation>方形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Triangle</source>
        <translation>三角形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disc</source>
        <translation>圆盘</translation>
    </message>
    <message>
        <location line="+135"/>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Red</source>
        <translation>红</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Green</source>
        <translation>绿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blue</source>
        <translation>蓝</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Cyan</source>
        <translation>青</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Magenta</source>
        <translation>洋红</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yellow</source>
        <translation>黄</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Black</source>
        <translation>黑</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Recent colours</source>
        <translation>最近使用的颜色</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Colours you paint with appear here.</source>
        <translation>用过的颜色会显示在这里。</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Colour space</source>
        <translation>色彩空间</translation>
    </message>
</context>
<context>
    <name>CourseDetailState</name>
    <message>
        <location filename="../qml/course/CourseDetailState.qml" line="+41"/>
        <source>This course cannot be found.</source>
        <translation>找不到此课程。</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>The server&apos;s answer could not be read.</source>
        <translation>无法读取服务器的回复。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Please complete the security check, then try again.</source>
        <translation>请完成安全验证后重试。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The server refused the request (%1).</source>
        <translation>服务器拒绝了请求（%1）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The server cannot be reached. Check the network connection and try again. (%1)</source>
        <translation>无法连接服务器，请检查网络连接后重试。（%1）</translation>
    </message>
</context>
<context>
    <name>CourseDetailWindow</name>
    <message>
        <location filename="../qml/window/CourseDetailWindow.qml" line="+21"/>
        <location line="+76"/>
        <source>Course</source>
        <translation>课程</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>%1 learned · %2 praised · %3 collected</source>
        <translation>%1 人学过 · %2 人点赞 · %3 人收藏</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Praised</source>
        <translation>已点赞</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Praise</source>
        <translation>点赞</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Collected</source>
        <translation>已收藏</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Collect</source>
        <translation>收藏</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Sign in to see this course.</source>
        <translation>登录后查看此课程。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Loading the course…</source>
        <translation>正在加载课程…</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>This course&apos;s video is not available.</source>
        <translation>此课程的视频不可用。</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>This course has no introduction yet.</source>
        <translation>此课程还没有简介。</translation>
    </message>
</context>
<context>
    <name>CourseVideo</name>
    <message>
        <location filename="../qml/course/CourseVideo.qml" line="+55"/>
        <source>The video cannot be played: %1</source>
        <translation>无法播放视频：%1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play</source>
        <translation>播放</translation>
    </message>
</context>
<context>
    <name>CrashController</name>
    <message>
        <location filename="../src/controller/CrashController.cpp" line="+116"/>
        <source>升级日志上传失败</source>
        <translation>升级日志上传失败</translation>
    </message>
    <message>
        <location line="+259"/>
        <source>升级日志目录不存在</source>
        <translation>升级日志目录不存在</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>升级日志临时目录创建失败</source>
        <translation>升级日志临时目录创建失败</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>最近 7 天没有升级日志</source>
        <translation>最近 7 天没有升级日志</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>升级日志压缩失败</source>
        <translation>升级日志压缩失败</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>OSS凭证获取失败</source>
        <translation>OSS凭证获取失败</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>升级日志文件上传失败</source>
        <translation>升级日志文件上传失败</translation>
    </message>
</context>
<context>
    <name>CrashHelpPrompt</name>
    <message>
        <location filename="../qml/home/CrashHelpPrompt.qml" line="+27"/>
        <source>需要帮助？</source>
        <translation>需要帮助？</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>官方客服微信：%1
官方客服 QQ：%2</source>
        <translation>官方客服微信：%1
官方客服 QQ：%2</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>检测到软件在短时间内多次异常退出。请联系官方客服，我们将协助您进一步排查。

官方客服微信：%1
官方客服 QQ：%2</source>
        <translation>检测到软件在短时间内多次异常退出。请联系官方客服，我们将协助您进一步排查。

官方客服微信：%1
官方客服 QQ：%2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>检测到软件上次可能因显卡驱动异常退出，建议升级显卡驱动后重试。</source>
        <translation>检测到软件上次可能因显卡驱动异常退出，建议升级显卡驱动后重试。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>稍后联系</source>
        <translation>稍后联系</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>稍后处理</source>
        <translation>稍后处理</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>复制客服联系方式</source>
        <translation>复制客服联系方式</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>查看如何升级驱动</source>
        <translation>查看如何升级驱动</translation>
    </message>
</context>
<context>
    <name>CrashWindow</name>
    <message>
        <location filename="../qml/window/CrashWindow.qml" line="+28"/>
        <source>Orvina closed unexpectedly</source>
        <translation>Orvina 意外关闭</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Orvina closed unexpectedly last time</source>
        <translation>Orvina 上次意外关闭</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>A crash report was saved. Sending it helps us find and fix the cause. It holds technical details about Orvina and this computer; your drawings are not part of it. Nothing is sent unless you choose to.</source>
        <translation>已保存一份崩溃报告。发送它能帮助我们找到并修复问题。报告包含 Orvina 和这台电脑的技术信息，不包含您的作品。除非您选择发送，否则不会发送任何内容。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No crash report was saved this time. You can go on working.</source>
        <translation>这次没有保存崩溃报告。您可以继续工作。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Report: %1</source>
        <translation>报告：%1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Also send Orvina&apos;s recent logs and the update logs</source>
        <translation>同时发送 Orvina 的近期日志和升级日志</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Don&apos;t send</source>
        <translation>不发送</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Send report and continue</source>
        <translation>发送报告并继续</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
</context>
<context>
    <name>DataFolderSection</name>
    <message>
        <location filename="../qml/settings/DataFolderSection.qml" line="+60"/>
        <source>草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。</source>
        <translation>草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>请选择当前目录之外的文件夹作为保存位置!</source>
        <translation>请选择当前目录之外的文件夹作为保存位置!</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>目标目录已存在，请选择其他位置</source>
        <translation>目标目录已存在，请选择其他位置</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>There is not enough free space there for the data.</source>
        <translation>该位置的可用空间不足以存放数据。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Choose where Orvina keeps its data</source>
        <translation>选择 Orvina 存放数据的位置</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Drafts, brushes, settings and logs are kept in this folder.</source>
        <translation>草稿、笔刷、设置和日志都保存在此文件夹中。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Move to another folder…</source>
        <translation>移动到其他文件夹…</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Checking the free space…</source>
        <translation>正在检查可用空间…</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>检测到目标位置已存在有效数据，是否直接应用该路径并重启？</source>
        <translation>检测到目标位置已存在有效数据，是否直接应用该路径并重启？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina closes now and moves the data to
%1
when it starts again. This can take a while for many drafts. Save your open drafts first.</source>
        <translation>Orvina 将立即关闭，并在下次启动时把数据移动到
%1
草稿较多时可能需要一段时间。请先保存已打开的草稿。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Use it and restart</source>
        <translation>应用并重启</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Close and move</source>
        <translation>关闭并移动</translation>
    </message>
</context>
<context>
    <name>DeskFileGrid</name>
    <message>
        <location filename="../qml/desk/DeskFileGrid.qml" line="+64"/>
        <source>Newest first</source>
        <translation>最新优先</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Oldest first</source>
        <translation>最早优先</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>By name</source>
        <translation>按名称</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Choose a file to download, rename, move or delete it</source>
        <translation>选择一个文件以下载、重命名、移动或删除</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Pictures are downloaded into %1 — choose another folder</source>
        <translation>图片下载到 %1——选择其他文件夹</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Move to folder</source>
        <translation>移动到文件夹</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+122"/>
        <source>Show more</source>
        <translation>显示更多</translation>
    </message>
</context>
<context>
    <name>DeskFolderList</name>
    <message>
        <location filename="../qml/desk/DeskFolderList.qml" line="+69"/>
        <source>Folder actions</source>
        <translation>文件夹操作</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Move up</source>
        <translation>上移</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move down</source>
        <translation>下移</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>DeskTopBar</name>
    <message>
        <location filename="../qml/desk/DeskTopBar.qml" line="+41"/>
        <source>Search files</source>
        <translation>搜索文件</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>New folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Upload pictures</source>
        <translation>上传图片</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Upload drafts</source>
        <translation>上传草稿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upload leaf brushes</source>
        <translation>上传柳叶笔刷</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Upload brushes</source>
        <translation>上传笔刷</translation>
    </message>
</context>
<context>
    <name>DeskUploads</name>
    <message>
        <location filename="../qml/desk/DeskUploads.qml" line="+56"/>
        <source>%1 of %2 brushes uploaded.</source>
        <translation>已上传 %1 / %2 个笔刷。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 of %2 drafts uploaded.</source>
        <translation>已上传 %1 / %2 个草稿。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 of %2 pictures uploaded.</source>
        <translation>已上传 %1 / %2 张图片。</translation>
    </message>
</context>
<context>
    <name>DeveloperWindow</name>
    <message>
        <location filename="../qml/window/DeveloperWindow.qml" line="+25"/>
        <source>Developer options</source>
        <translation>开发者选项</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Version and device</source>
        <translation>版本与设备</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Channel</source>
        <translation>渠道</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device id</source>
        <translation>设备 ID</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>User id</source>
        <translation>用户 ID</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Graphics and engine</source>
        <translation>图形与引擎</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Servers</source>
        <translation>服务器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>API</source>
        <translation>API</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Web content</source>
        <translation>网页内容</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Log folder</source>
        <translation>日志文件夹</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Full engine log (until Orvina ends)</source>
        <translation>完整引擎日志（直到 Orvina 退出）</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Open log folder</source>
        <translation>打开日志文件夹</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Empty today&apos;s log</source>
        <translation>清空今天的日志</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Undo cache</source>
        <translation>撤销缓存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Empty the undo cache</source>
        <translation>清空撤销缓存</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Test tools…</source>
        <translation>测试工具…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>About Qt</source>
        <translation>关于 Qt</translation>
    </message>
</context>
<context>
    <name>Draw</name>
    <message>
        <location filename="../qml/draw/Draw.qml" line="+125"/>
        <location line="+344"/>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <location line="-319"/>
        <source>No draft was chosen.</source>
        <translation>未选择草稿。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>This draft cannot be found. It may have been deleted or moved.</source>
        <translation>找不到此草稿，它可能已被删除或移动。</translation>
    </message>
    <message>
        <location line="+23"/>
        <location line="+1"/>
        <location line="+47"/>
        <location line="+36"/>
        <source>The draft could not be opened.</source>
        <translation>无法打开草稿。</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Its recorded painting process can rebuild it as a new draft beside it; the damaged draft stays as it is.</source>
        <translation>可以根据它记录的绘画过程重建为一个新草稿，放在它旁边；损坏的草稿保持原样。</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>A new draft can be rescued from its layers, without its history.</source>
        <translation>可以从它的图层中抢救出一个新草稿，但不含历史记录。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>“%1” was added to your drafts.</source>
        <translation>“%1”已添加到您的草稿中。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nothing could be rescued from this draft: it holds no layer pictures that can be read.</source>
        <translation>无法从此草稿中抢救任何内容：其中没有可读取的图层图片。</translation>
    </message>
    <message>
        <location line="+200"/>
        <source>frames</source>
        <translation>序列帧</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>There is no text to place.</source>
        <translation>没有可放置的文字。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>This picture cannot be read:</source>
        <translation>无法读取此图片：</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The copied picture cannot be read.</source>
        <translation>无法读取复制的图片。</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>This filter cannot be used on the current layer.</source>
        <translation>此滤镜不能用于当前图层。</translation>
    </message>
    <message>
        <location line="+39"/>
        <location line="+4"/>
        <source>Nothing was recorded: the recording was too short or no microphone answered.</source>
        <translation>未录到任何声音：录音太短，或没有麦克风响应。</translation>
    </message>
    <message>
        <location line="+186"/>
        <source>The export was cancelled.</source>
        <translation>导出已取消。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The export failed.</source>
        <translation>导出失败。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The pen reports no pressure. Check the tablet setting.</source>
        <translation>数位笔没有报告压感，请检查数位板设置。</translation>
    </message>
    <message>
        <location line="+228"/>
        <source>Brushes</source>
        <translation>笔刷</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Navigator</source>
        <translation>导航器</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reference images</source>
        <translation>参考图</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Layers</source>
        <translation>图层</translation>
    </message>
    <message>
        <location line="+131"/>
        <source>Loading the brushes…</source>
        <translation>正在加载笔刷…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repairing the draft…</source>
        <translation>正在修复草稿…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Opening the draft…</source>
        <translation>正在打开草稿…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Saving…</source>
        <translation>正在保存…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exporting…</source>
        <translation>正在导出…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Closing the draft…</source>
        <translation>正在关闭草稿…</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+196"/>
        <location line="+17"/>
        <location line="+40"/>
        <location line="+97"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-242"/>
        <source>Orvina stopped responding for a while. Save your work now to keep it safe.</source>
        <translation>Orvina 有一段时间没有响应。请立即保存作品以确保安全。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Don&apos;t show again</source>
        <translation>不再显示</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+46"/>
        <location line="+180"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="-158"/>
        <source>Save the changes to this draft before going back?</source>
        <translation>返回前保存对此草稿的修改？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Don&apos;t save</source>
        <translation>不保存</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The repair stopped short, so this draft was not changed. What the canvas shows can be kept as a new draft beside it.</source>
        <translation>修复中途停止，因此此草稿未被修改。画布上显示的内容可以另存为一个新草稿。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep as a new draft</source>
        <translation>另存为新草稿</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Leave</source>
        <translation>离开</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Repair into a new draft</source>
        <translation>修复为新草稿</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+96"/>
        <source>Go back</source>
        <translation>返回</translation>
    </message>
    <message>
        <location line="-78"/>
        <source>Repair this draft? Its layers are drawn again from its recorded painting process, which can take a while.</source>
        <translation>修复此草稿？将根据记录的绘画过程重新绘制它的图层，可能需要一段时间。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repair</source>
        <translation>修复</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Export the draft package</source>
        <translation>导出草稿包</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export the frames into a new folder</source>
        <translation>将序列帧导出到新文件夹</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Folder of numbered PNG pictures (*)</source>
        <translation>编号 PNG 图片文件夹 (*)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draft package</source>
        <translation>草稿包</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1% (%2 × %3 px)</source>
        <translation>%1%（%2 × %3 像素）</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Place an image</source>
        <translation>置入图片</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Place</source>
        <translation>置入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.webp *.bmp *.gif)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Rescue a copy</source>
        <translation>抢救副本</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>This export is not available yet.</source>
        <translation>此导出方式暂不可用。</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>The brush “%1” of this key is no longer in the library.</source>
        <translation>此按键对应的笔刷“%1”已不在笔刷库中。</translation>
    </message>
</context>
<context>
    <name>DrawCanvasOffers</name>
    <message>
        <location filename="../qml/draw/DrawCanvasOffers.qml" line="+51"/>
        <source>Turn off symmetry</source>
        <translation>关闭对称</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Turn off guides</source>
        <translation>关闭辅助线</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset rotation</source>
        <translation>重置旋转</translation>
    </message>
</context>
<context>
    <name>DrawCanvasSizeBar</name>
    <message>
        <location filename="../qml/draw/DrawCanvasSizeBar.qml" line="+49"/>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Keep ratio</source>
        <translation>保持比例</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Snap</source>
        <translation>吸附</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DrawGradientStops</name>
    <message>
        <location filename="../qml/draw/DrawGradientStops.qml" line="+127"/>
        <source>Remove stop</source>
        <translation>移除色标</translation>
    </message>
</context>
<context>
    <name>DrawListEditor</name>
    <message>
        <location filename="../qml/draw/DrawListEditor.qml" line="+116"/>
        <source>Move up</source>
        <translation>上移</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Move down</source>
        <translation>下移</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Done</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>DrawMessageDialog</name>
    <message>
        <location filename="../qml/draw/DrawMessageDialog.qml" line="+12"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>DrawQuickMenu</name>
    <message>
        <location filename="../qml/draw/DrawQuickMenu.qml" line="+26"/>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide or show the panels</source>
        <translation>隐藏或显示面板</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset the view</source>
        <translation>重置视图</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip horizontally</source>
        <translation>水平翻转</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>The quick menu&apos;s file could not be read. It was set aside and the quick menu starts as it comes.</source>
        <translation>无法读取快捷菜单的文件。原文件已另存备份，快捷菜单恢复为默认设置。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The quick menu could not be saved.</source>
        <translation>无法保存快捷菜单。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Quick menu</source>
        <translation>快捷菜单</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Edit quick menu…</source>
        <translation>编辑快捷菜单…</translation>
    </message>
</context>
<context>
    <name>DrawResourceCheck</name>
    <message>
        <location filename="../qml/draw/DrawResourceCheck.qml" line="+16"/>
        <source>您当前的可用内存不足，请尝试关闭其他程序再试！</source>
        <translation>您当前的可用内存不足，请尝试关闭其他程序再试！</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！</source>
        <translation>您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！</translation>
    </message>
</context>
<context>
    <name>DrawTextPanel</name>
    <message>
        <location filename="../qml/draw/DrawTextPanel.qml" line="+155"/>
        <source>Type the text to place</source>
        <translation>输入要放置的文字</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Size in canvas pixels</source>
        <translation>大小（画布像素）</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Horizontal</source>
        <translation>横排</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vertical</source>
        <translation>竖排</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Centre</source>
        <translation>居中</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Right</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Spacing</source>
        <translation>间距</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The colour panel&apos;s colour</source>
        <translation>颜色面板中的颜色</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Place</source>
        <translation>放置</translation>
    </message>
</context>
<context>
    <name>DrawThemeManager</name>
    <message>
        <location filename="../qml/component/DrawThemeManager.qml" line="+200"/>
        <source>The theme could not be saved.</source>
        <translation>无法保存主题。</translation>
    </message>
</context>
<context>
    <name>DrawToolBar</name>
    <message>
        <location filename="../qml/draw/DrawToolBar.qml" line="+78"/>
        <source>The tool bar&apos;s file could not be read. It was set aside and the tool bar starts as it comes.</source>
        <translation>无法读取工具栏的文件。原文件已另存备份，工具栏恢复为默认设置。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The tool bar could not be saved.</source>
        <translation>无法保存工具栏。</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Customize tool bar…</source>
        <translation>自定义工具栏…</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Tool bar</source>
        <translation>工具栏</translation>
    </message>
</context>
<context>
    <name>DrawToolOptions</name>
    <message>
        <location filename="../qml/draw/DrawToolOptions.qml" line="+138"/>
        <source>Guide colour</source>
        <translation>辅助线颜色</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>Symmetry</source>
        <translation>对称</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Both</source>
        <translation>双向</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+239"/>
        <source>Radial</source>
        <translation>径向</translation>
    </message>
    <message>
        <location line="-238"/>
        <source>Mandala</source>
        <translation>曼陀罗</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Fill the outline</source>
        <translation>填充轮廓</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Erase inside the outline</source>
        <translation>擦除轮廓内部</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Pinch</source>
        <translation>挤压</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inflate</source>
        <translation>膨胀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shrink</source>
        <translation>收缩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Twirl right</source>
        <translation>向右旋转</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Twirl left</source>
        <translation>向左旋转</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+289"/>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <location line="-282"/>
        <source>Strength</source>
        <translation>强度</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+100"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location line="-99"/>
        <location line="+105"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-94"/>
        <location line="+176"/>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <location line="-175"/>
        <location line="+176"/>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <location line="-175"/>
        <source>Lasso</source>
        <translation>套索</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+175"/>
        <source>Polygon</source>
        <translation>多边形</translation>
    </message>
    <message>
        <location line="-174"/>
        <source>Magic wand</source>
        <translation>魔术棒</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection brush</source>
        <translation>选区笔</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+95"/>
        <location line="+42"/>
        <source>Tolerance</source>
        <translation>容差</translation>
    </message>
    <message>
        <location line="-130"/>
        <source>Invert</source>
        <translation>反选</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Deselect</source>
        <translation>取消选区</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Transform</source>
        <translation>变换</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Uniform</source>
        <translation>等比</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Free</source>
        <translation>自由</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distort</source>
        <translation>扭曲</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mesh</source>
        <translation>网格</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Onto a new layer</source>
        <translation>放到新图层</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Flip horizontally</source>
        <translation>水平翻转</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Flip vertically</source>
        <translation>垂直翻转</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Current layer</source>
        <translation>当前图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reference layer</source>
        <translation>参考图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All layers</source>
        <translation>所有图层</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Expand</source>
        <translation>扩展</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Anti-alias</source>
        <translation>抗锯齿</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Line</source>
        <translation>直线</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Sides</source>
        <translation>边数</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>One-point perspective</source>
        <translation>一点透视</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Two-point perspective</source>
        <translation>两点透视</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Three-point perspective</source>
        <translation>三点透视</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Isometric</source>
        <translation>等距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Snap</source>
        <translation>吸附</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Thickness</source>
        <translation>粗细</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>px</source>
        <translation>像素</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>cm</source>
        <translation>厘米</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Reset rotation</source>
        <translation>重置旋转</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Current layer only</source>
        <translation>仅当前图层</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Upright</source>
        <translation>摆正</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fit</source>
        <translation>适应窗口</translation>
    </message>
</context>
<context>
    <name>DrawTopBar</name>
    <message>
        <location filename="../qml/draw/DrawTopBar.qml" line="+31"/>
        <source>PNG image</source>
        <translation>PNG 图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>JPEG image</source>
        <translation>JPEG 图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TIFF image</source>
        <translation>TIFF 图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PDF document</source>
        <translation>PDF 文档</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Photoshop document (PSD)</source>
        <translation>Photoshop 文档 (PSD)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draft package (.orv)</source>
        <translation>草稿包 (.orv)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Animated GIF</source>
        <translation>GIF 动图</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Image sequence (PNG)</source>
        <translation>图片序列 (PNG)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MP4 video (H.264)</source>
        <translation>MP4 视频 (H.264)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuickTime video (MOV)</source>
        <translation>QuickTime 视频 (MOV)</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Back to drafts</source>
        <translation>返回草稿箱</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Reset view</source>
        <translation>重置视图</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Hide panels</source>
        <translation>隐藏面板</translation>
    </message>
    <message>
        <location line="-136"/>
        <source>Save and close</source>
        <translation>保存并关闭</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 (for animations)</source>
        <translation>%1（用于动画）</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Publish as a work</source>
        <translation>发布为作品</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Place an image</source>
        <translation>置入图片</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Flip canvas horizontally</source>
        <translation>水平翻转画布</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Flip canvas vertically</source>
        <translation>垂直翻转画布</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Canvas size</source>
        <translation>画布尺寸</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Filters</source>
        <translation>滤镜</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Hide the frames</source>
        <translation>隐藏帧</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Frames (make a GIF)</source>
        <translation>帧（制作 GIF）</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Repair the draft from its painting process</source>
        <translation>根据绘画过程修复草稿</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>FilterCurves</name>
    <message>
        <location filename="../qml/draw/panels/FilterCurves.qml" line="+79"/>
        <source>All channels</source>
        <translation>所有通道</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Red</source>
        <translation>红</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Green</source>
        <translation>绿</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Blue</source>
        <translation>蓝</translation>
    </message>
    <message>
        <location line="+115"/>
        <source>Reset curve</source>
        <translation>重置曲线</translation>
    </message>
</context>
<context>
    <name>FilterPanel</name>
    <message>
        <location filename="../qml/draw/panels/FilterPanel.qml" line="+32"/>
        <source>Hue and saturation</source>
        <translation>色相/饱和度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colour balance</source>
        <translation>色彩平衡</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Curves</source>
        <translation>曲线</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gradient map</source>
        <translation>渐变映射</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invert colours</source>
        <translation>反相</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brightness to transparency</source>
        <translation>亮度转透明</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gaussian blur</source>
        <translation>高斯模糊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Motion blur</source>
        <translation>动感模糊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Perspective blur</source>
        <translation>透视模糊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Noise</source>
        <translation>杂色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sharpen</source>
        <translation>锐化</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bloom</source>
        <translation>泛光</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grain</source>
        <translation>颗粒</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mosaic</source>
        <translation>马赛克</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Halftone</source>
        <translation>半调</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dispersion</source>
        <translation>分散</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Oil paint</source>
        <translation>油画</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Emboss</source>
        <translation>浮雕</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find edges</source>
        <translation>查找边缘</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Glitch</source>
        <translation>故障</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation>描边</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Passes</source>
        <translation>次数</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line width</source>
        <translation>线宽</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spacing</source>
        <translation>间距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lines only</source>
        <translation>仅线条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coloured grid</source>
        <translation>彩色网格</translation>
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
        <translation>强度</translation>
    </message>
    <message>
        <location line="-41"/>
        <source>Colourful</source>
        <translation>彩色</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lighten</source>
        <translation>变亮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spread</source>
        <translation>扩散</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cell size</source>
        <translation>单元大小</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sharpness</source>
        <translation>锐度</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Shadows: cyan – red</source>
        <translation>阴影：青色 – 红色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shadows: magenta – green</source>
        <translation>阴影：洋红 – 绿色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shadows: yellow – blue</source>
        <translation>阴影：黄色 – 蓝色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Midtones: cyan – red</source>
        <translation>中间调：青色 – 红色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Midtones: magenta – green</source>
        <translation>中间调：洋红 – 绿色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Midtones: yellow – blue</source>
        <translation>中间调：黄色 – 蓝色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Highlights: cyan – red</source>
        <translation>高光：青色 – 红色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Highlights: magenta – green</source>
        <translation>高光：洋红 – 绿色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Highlights: yellow – blue</source>
        <translation>高光：黄色 – 蓝色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep brightness</source>
        <translation>保持明度</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Radius</source>
        <translation>半径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fine</source>
        <translation>细腻</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cloudy</source>
        <translation>云雾</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rough</source>
        <translation>粗糙</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>One colour</source>
        <translation>单色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blend with the layer</source>
        <translation>与图层混合</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frequency</source>
        <translation>频率</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turbulence</source>
        <translation>湍流</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Dot size</source>
        <translation>网点大小</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shape</source>
        <translation>形状</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Dots</source>
        <translation>圆点</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lines</source>
        <translation>线条</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Squares</source>
        <translation>方块</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Band height</source>
        <translation>条带高度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <location line="+169"/>
        <location line="+170"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-102"/>
        <source>Colours</source>
        <translation>颜色</translation>
    </message>
    <message>
        <location line="+67"/>
        <source>This filter has no settings. Apply it or cancel.</source>
        <translation>此滤镜没有可调设置，请应用或取消。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Show the original</source>
        <translation>显示原图</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Paint the filter with the brush</source>
        <translation>用笔刷涂抹滤镜</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Gradient colour</source>
        <translation>渐变颜色</translation>
    </message>
</context>
<context>
    <name>FixDataWindow</name>
    <message>
        <location filename="../qml/window/FixDataWindow.qml" line="+21"/>
        <source>草稿数据修复</source>
        <translation>草稿数据修复</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>设置不可用</source>
        <translation>设置不可用</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>草稿数据修复完成，需要重新启动软件以完成修复。</source>
        <translation>草稿数据修复完成，需要重新启动软件以完成修复。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿数据修复失败，请联系客服处理。</source>
        <translation>草稿数据修复失败，请联系客服处理。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在修复草稿数据，请稍候…</source>
        <translation>正在修复草稿数据，请稍候…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>立刻重启</source>
        <translation>立刻重启</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>确认</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>FolderColumn</name>
    <message>
        <location filename="../qml/home/FolderColumn.qml" line="+124"/>
        <source>Folders</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Restore drafts from draft folders on the disk</source>
        <translation>从磁盘上的草稿文件夹恢复草稿</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>New folder in the chosen folder</source>
        <translation>在所选文件夹中新建文件夹</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Recycle bin</source>
        <translation>回收站</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>New folder inside</source>
        <translation>在其中新建文件夹</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Rename…</source>
        <translation>重命名…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move to folder…</source>
        <translation>移动到文件夹…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete from the cloud…</source>
        <translation>从云端删除…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Move to recycle bin</source>
        <translation>移到回收站</translation>
    </message>
</context>
<context>
    <name>FolderPickerDialog</name>
    <message>
        <location filename="../qml/home/FolderPickerDialog.qml" line="+102"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FolderTransferWindow</name>
    <message>
        <location filename="../qml/window/FolderTransferWindow.qml" line="+25"/>
        <source>迁移存储路径</source>
        <translation>迁移存储路径</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>设置不可用</source>
        <translation>设置不可用</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>迁移失败</source>
        <translation>迁移失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>已完成</source>
        <translation>已完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在迁移数据，请勿关闭软件</source>
        <translation>正在迁移数据，请勿关闭软件</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Your data now lives in the new folder. Restart Orvina to go on working.</source>
        <translation>数据已迁移到新文件夹。请重启 Orvina 后继续工作。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Your data stays where it was.</source>
        <translation>数据仍保留在原位置。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>完成</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>FrameStripPanel</name>
    <message>
        <location filename="../qml/draw/panels/FrameStripPanel.qml" line="+473"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>FPS</source>
        <translation>帧率</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Once</source>
        <translation>一次</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Twice</source>
        <translation>两次</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>3 times</source>
        <translation>3 次</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>How often the preview plays</source>
        <translation>预览播放次数</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add a frame</source>
        <translation>添加帧</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add a frame of the layers shown now</source>
        <translation>用当前显示的图层添加一帧</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Delete the frame</source>
        <translation>删除帧</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Move the frame earlier</source>
        <translation>帧前移</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Move the frame later</source>
        <translation>帧后移</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use as the cover</source>
        <translation>设为封面</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Light table</source>
        <translation>透光台</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Light table opacity %1%</source>
        <translation>透光台不透明度 %1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+528"/>
        <source>Import a sound</source>
        <translation>导入声音</translation>
    </message>
    <message>
        <location line="-521"/>
        <source>Stop recording</source>
        <translation>停止录音</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Record a sound</source>
        <translation>录制声音</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Saving the recording…</source>
        <translation>正在保存录音…</translation>
    </message>
    <message numerus="yes">
        <location line="+8"/>
        <source>%n frame(s)</source>
        <translation>
            <numerusform>%n 帧</numerusform>
        </translation>
    </message>
    <message>
        <location line="+124"/>
        <source>Sound %1</source>
        <translation>声音 %1</translation>
    </message>
    <message>
        <location line="+235"/>
        <source>Split at the play position</source>
        <translation>在播放位置分割</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate</source>
        <translation>复制</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Rename…</source>
        <translation>重命名…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Volume…</source>
        <translation>音量…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</source>
        <translation>声音 (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</translation>
    </message>
</context>
<context>
    <name>GifExportChoices</name>
    <message>
        <location filename="../qml/draw/GifExportChoices.qml" line="+22"/>
        <source>Quality</source>
        <translation>画质</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Standard (faster)</source>
        <translation>标准（较快）</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>High (slower)</source>
        <translation>高（较慢）</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Playback</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Loop forever</source>
        <translation>无限循环</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play once</source>
        <translation>播放一次</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Dither</source>
        <translation>抖动</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mixes neighbouring colours: smoother gradients, a grainier picture</source>
        <translation>混合相邻颜色：渐变更平滑，画面颗粒感更强</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Watermark</source>
        <translation>水印</translation>
    </message>
</context>
<context>
    <name>GradientMapPresets</name>
    <message>
        <location filename="../qml/draw/panels/GradientMapPresets.qml" line="+41"/>
        <source>The gradient map file could not be read. It was set aside and an empty list started.</source>
        <translation>无法读取渐变映射文件。已将其另存备份，并新建了一个空列表。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The gradient maps could not be saved.</source>
        <translation>无法保存渐变映射。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The list of gradient maps is full: remove one first.</source>
        <translation>渐变映射列表已满：请先移除一个。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>My gradient maps</source>
        <translation>我的渐变映射</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Save a gradient to use it again in any draft.</source>
        <translation>保存渐变，即可在任意草稿中再次使用。</translation>
    </message>
</context>
<context>
    <name>HelpSection</name>
    <message>
        <location filename="../qml/settings/HelpSection.qml" line="+62"/>
        <source>Sending the program&apos;s logs…</source>
        <translation>正在发送程序日志…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The program&apos;s logs were sent. Thank you.</source>
        <translation>程序日志已发送，谢谢。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The logs were not sent: %1</source>
        <translation>日志未发送：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sending the update logs…</source>
        <translation>正在发送升级日志…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The update logs were sent. Thank you.</source>
        <translation>升级日志已发送，谢谢。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The update logs were not sent: %1</source>
        <translation>升级日志未发送：%1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Messages</source>
        <translation>消息</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Show more</source>
        <translation>显示更多</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>No messages.</source>
        <translation>没有消息。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Send logs</source>
        <translation>发送日志</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>When something went wrong, Orvina&apos;s recent log files and the update helper&apos;s logs of the last seven days help the maker find out why. They hold technical details of Orvina and this computer; your drawings are not part of them.</source>
        <translation>出现问题时，Orvina 的近期日志文件和升级助手最近七天的日志能帮助开发者查明原因。它们包含 Orvina 和这台电脑的技术信息，不包含您的作品。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>I agree that Orvina&apos;s logs are sent to the maker when I send them here or the maker asks for them</source>
        <translation>我同意在此处发送或开发者索取时，将 Orvina 的日志发送给开发者</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Send the program&apos;s logs</source>
        <translation>发送程序日志</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Send the update logs</source>
        <translation>发送升级日志</translation>
    </message>
</context>
<context>
    <name>HomeMessageDialog</name>
    <message>
        <location filename="../qml/home/HomeMessageDialog.qml" line="+57"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <location filename="../qml/home/HomeScreen.qml" line="+54"/>
        <source>Recycle bin</source>
        <translation>回收站</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+38"/>
        <location line="+91"/>
        <source>Drafts</source>
        <translation>草稿箱</translation>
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
            <numerusform>文件夹，%n 项</numerusform>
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
        <translation>%1 × %2 像素 · %3</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Changed %1</source>
        <translation>修改于 %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Deleted %1</source>
        <translation>删除于 %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Created %1</source>
        <translation>创建于 %1</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+23"/>
        <source>This draft no longer exists.</source>
        <translation>此草稿已不存在。</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>“%1” cannot be opened: its files are missing or damaged. “Rescue a copy…” in its menu makes a new draft of its layers.</source>
        <translation>无法打开“%1”：它的文件丢失或已损坏。在它的菜单中选择“抢救副本…”可以用它的图层生成一个新草稿。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The drawing screen could not be opened.</source>
        <translation>无法打开绘画界面。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>“%1” cannot be played: its files are missing or damaged.</source>
        <translation>无法播放“%1”：它的文件丢失或已损坏。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The time-lapse could not be opened.</source>
        <translation>无法打开延时回放。</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>The canvas could not be created. Check that the data folder has free space.</source>
        <translation>无法创建画布，请检查数据文件夹是否有可用空间。</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>These files could not be read as pictures: %1</source>
        <translation>以下文件无法作为图片读取：%1</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>1 draft was restored.</source>
        <translation>已恢复 1 个草稿。</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 drafts were restored.</source>
        <translation>已恢复 %1 个草稿。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>These folders could not be restored as drafts: %1</source>
        <translation>以下文件夹无法恢复为草稿：%1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Importing %1…</source>
        <translation>正在导入 %1…</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Exporting to %1…</source>
        <translation>正在导出到 %1…</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+2"/>
        <source>Repair</source>
        <translation>修复</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>“%1” is drawn again from its recorded painting process. Layers that still read whole are kept; a draft that cannot be opened is rebuilt as a new draft beside it and stays as it is.</source>
        <translation>将根据记录的绘画过程重新绘制“%1”。仍可完整读取的图层会保留；无法打开的草稿会在旁边重建为一个新草稿，原草稿保持不变。</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+2"/>
        <source>Rescue a copy</source>
        <translation>抢救副本</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>A new draft is made from the layers of “%1”, without its history. The draft itself stays as it is.</source>
        <translation>将用“%1”的图层生成一个新草稿，不含历史记录。原草稿保持不变。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Rescuing…</source>
        <translation>正在抢救…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nothing could be rescued from “%1”: it holds no layer pictures that can be read.</source>
        <translation>无法从“%1”中抢救任何内容：其中没有可读取的图层图片。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>“%1” was added to your drafts.</source>
        <translation>“%1”已添加到您的草稿中。</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The draft package could not be written to %1. Check that the folder can be written to and has free space.</source>
        <translation>无法将草稿包写入 %1。请检查该文件夹是否可写且有可用空间。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The package held no draft that could be imported.</source>
        <translation>此草稿包中没有可导入的草稿。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Rename folder</source>
        <translation>重命名文件夹</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rename draft</source>
        <translation>重命名草稿</translation>
    </message>
    <message numerus="yes">
        <location line="+28"/>
        <source>Move %n draft(s) to</source>
        <translation>
            <numerusform>将 %n 个草稿移动到</numerusform>
        </translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+15"/>
        <source>Move here</source>
        <translation>移到这里</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>The drafts could not be moved.</source>
        <translation>无法移动草稿。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Move “%1” into</source>
        <translation>将“%1”移动到</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The folder could not be moved.</source>
        <translation>无法移动文件夹。</translation>
    </message>
    <message numerus="yes">
        <location line="+11"/>
        <source>Copy %n draft(s) to</source>
        <translation>
            <numerusform>将 %n 个草稿复制到</numerusform>
        </translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Copy here</source>
        <translation>复制到这里</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Copying…</source>
        <translation>正在复制…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The drafts could not be copied.</source>
        <translation>无法复制草稿。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Keep in the cloud</source>
        <translation>保留在云端</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete from the cloud too</source>
        <translation>同时从云端删除</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The drafts could not be moved to the recycle bin.</source>
        <translation>无法将草稿移到回收站。</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+30"/>
        <location line="+519"/>
        <source>Move to recycle bin</source>
        <translation>移到回收站</translation>
    </message>
    <message numerus="yes">
        <location line="-548"/>
        <source>%n of the drafts going to the recycle bin are also in your cloud. Keep their cloud copies, or delete them from the cloud as well? Deleted there, they are gone from your other devices too.</source>
        <translation>
            <numerusform>要移到回收站的草稿中有 %n 个也在您的云端。保留它们的云端副本，还是也从云端删除？从云端删除后，您的其他设备上也将不再有它们。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+2"/>
        <source>Delete from the cloud</source>
        <translation>从云端删除</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>“%1” is only in your cloud. It is deleted there with everything in it, and so from your other devices too.</source>
        <translation>“%1”只在您的云端。它和其中的所有内容都会从云端删除，您的其他设备上也将不再有它们。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The folder could not be moved to the recycle bin.</source>
        <translation>无法将文件夹移到回收站。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Move folder to recycle bin</source>
        <translation>将文件夹移到回收站</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” and everything in it go to the recycle bin, where they can be recovered.</source>
        <translation>“%1”及其中的所有内容将移到回收站，可以从那里恢复。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>It is also in your cloud. Keep the cloud copy, or delete it from the cloud as well? Deleted there, it is gone from your other devices too.</source>
        <translation>它也在您的云端。保留云端副本，还是也从云端删除？从云端删除后，您的其他设备上也将不再有它。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Some items could not be recovered.</source>
        <translation>部分项目未能恢复。</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+2"/>
        <location line="+340"/>
        <source>Delete for good</source>
        <translation>彻底删除</translation>
    </message>
    <message numerus="yes">
        <location line="-341"/>
        <source>%n item(s) will be removed from the disk. This cannot be undone.</source>
        <translation>
            <numerusform>将从磁盘上删除 %n 项。此操作无法撤销。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Deleting…</source>
        <translation>正在删除…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Some items could not be deleted.</source>
        <translation>部分项目未能删除。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Empty recycle bin</source>
        <translation>清空回收站</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Everything in the recycle bin will be removed from the disk. This cannot be undone.</source>
        <translation>回收站中的所有内容都将从磁盘上删除。此操作无法撤销。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+179"/>
        <source>Empty</source>
        <translation>清空</translation>
    </message>
    <message>
        <location line="-178"/>
        <source>Emptying the recycle bin…</source>
        <translation>正在清空回收站…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The recycle bin could not be emptied.</source>
        <translation>无法清空回收站。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>New folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The folder could not be made.</source>
        <translation>无法创建文件夹。</translation>
    </message>
    <message>
        <location line="+34"/>
        <location line="+501"/>
        <source>Get the cloud&apos;s version</source>
        <translation>获取云端版本</translation>
    </message>
    <message>
        <location line="-500"/>
        <source>The version of “%1” in your cloud takes its place here. If it was changed here too, this computer&apos;s version is kept as a copy.</source>
        <translation>将用云端的“%1”替换此处的版本。如果它在此处也被修改过，这台电脑上的版本会保留为副本。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Get it</source>
        <translation>获取</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+2"/>
        <source>Stop syncing</source>
        <translation>停止同步</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>“%1” stays on this computer; its copy in your cloud is deleted.</source>
        <translation>“%1”保留在这台电脑上；它在云端的副本将被删除。</translation>
    </message>
    <message>
        <location line="+102"/>
        <source>Newest first</source>
        <translation>最新优先</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>By name</source>
        <translation>按名称</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Market: products and works</source>
        <translation>市场：商品与作品</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cloud desk: your brushes, pictures and templates on the server</source>
        <translation>云盘：您在服务器上的笔刷、图片和模板</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Classroom: painting courses</source>
        <translation>课堂：绘画课程</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+402"/>
        <location line="+2"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="-403"/>
        <source>Make drafts from pictures, GIFs or draft packages</source>
        <translation>用图片、GIF 或草稿包创建草稿</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+196"/>
        <source>New canvas</source>
        <translation>新建画布</translation>
    </message>
    <message>
        <location line="-188"/>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message numerus="yes">
        <location line="+49"/>
        <source>%n selected</source>
        <translation>
            <numerusform>已选 %n 项</numerusform>
        </translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select none</source>
        <translation>全不选</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+245"/>
        <source>Recover</source>
        <translation>恢复</translation>
    </message>
    <message>
        <location line="-154"/>
        <source>The recycle bin is empty. Deleted drafts wait here until you delete them for good.</source>
        <translation>回收站是空的。删除的草稿会留在这里，直到您彻底删除它们。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No drafts here yet — make a new canvas or import a picture.</source>
        <translation>这里还没有草稿——新建画布或导入一张图片吧。</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Rename…</source>
        <translation>重命名…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move to folder…</source>
        <translation>移动到文件夹…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Copy to folder…</source>
        <translation>复制到文件夹…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Play the time-lapse</source>
        <translation>播放延时回放</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Export as draft package…</source>
        <translation>导出为草稿包…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Repair from the painting process…</source>
        <translation>根据绘画过程修复…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rescue a copy…</source>
        <translation>抢救副本…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Sync to the cloud</source>
        <translation>同步到云端</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Upload now</source>
        <translation>立即上传</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Retry sync</source>
        <translation>重试同步</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel sync</source>
        <translation>取消同步</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Stop syncing…</source>
        <translation>停止同步…</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Delete for good…</source>
        <translation>彻底删除…</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Choose the folder that holds the draft folders</source>
        <translation>选择存放草稿文件夹的文件夹</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Look here</source>
        <translation>在此查找</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Pictures, PSDs, GIFs and draft packages (*.png *.jpg *.jpeg *.bmp *.webp *.psd *.gif *.orv)</source>
        <translation>图片、PSD、GIF 和草稿包 (*.png *.jpg *.jpeg *.bmp *.webp *.psd *.gif *.orv)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Photoshop documents (*.psd)</source>
        <translation>Photoshop 文档 (*.psd)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GIF animations (*.gif)</source>
        <translation>GIF 动画 (*.gif)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+13"/>
        <source>Draft packages (*.orv)</source>
        <translation>草稿包 (*.orv)</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Export as draft package</source>
        <translation>导出为草稿包</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
</context>
<context>
    <name>KitExportNotice</name>
    <message>
        <location filename="../qml/kit/KitExportNotice.qml" line="+46"/>
        <source>Saved “%1” in %2</source>
        <translation>已将“%1”保存到 %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>KitFileDialog</name>
    <message>
        <location filename="../qml/kit/KitFileDialog.qml" line="+30"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Open</source>
        <translation>打开</translation>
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
        <translation>无法打开此文件夹。</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>There is no such folder or file.</source>
        <translation>没有这个文件夹或文件。</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Type a name for the file.</source>
        <translation>请输入文件名。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A file name cannot hold “/” or be “.” or “..”.</source>
        <translation>文件名不能包含“/”，也不能是“.”或“..”。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>A folder of this name is here already.</source>
        <translation>此处已有同名文件夹。</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>Up one folder</source>
        <translation>上一级文件夹</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Home folder</source>
        <translation>主文件夹</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Nothing here to choose.</source>
        <translation>这里没有可选择的内容。</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>File name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+44"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>“%1” already exists. Replace it?</source>
        <translation>“%1”已存在。要替换它吗？</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
</context>
<context>
    <name>LayerMenu</name>
    <message>
        <location filename="../qml/draw/panels/LayerMenu.qml" line="+29"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate</source>
        <translation>复制图层</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Merge group</source>
        <translation>合并图层组</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Merge down</source>
        <translation>向下合并</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Ungroup</source>
        <translation>取消编组</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Put into a new group</source>
        <translation>放入新图层组</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Lock</source>
        <translation>锁定</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lock transparency</source>
        <translation>锁定透明度</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Clip to the layer below</source>
        <translation>剪贴到下方图层</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use as reference layer</source>
        <translation>设为参考图层</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Select layer content</source>
        <translation>选择图层内容</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Clear content</source>
        <translation>清除内容</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Flip horizontally</source>
        <translation>水平翻转</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Flip vertically</source>
        <translation>垂直翻转</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete mask</source>
        <translation>删除蒙版</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Add mask</source>
        <translation>添加蒙版</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Mask enabled</source>
        <translation>启用蒙版</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Invert mask</source>
        <translation>反相蒙版</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Clear mask</source>
        <translation>清除蒙版</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Apply mask</source>
        <translation>应用蒙版</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>LayerPanel</name>
    <message>
        <location filename="../qml/draw/panels/LayerPanel.qml" line="+418"/>
        <source>Loading the layers…</source>
        <translation>正在加载图层…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A sound is chosen on the timeline. Choose a frame to see its layers.</source>
        <translation>时间轴上选中的是声音。选择一帧即可查看它的图层。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No layers to show. Open a canvas to see its layers here.</source>
        <translation>没有可显示的图层。打开画布后，它的图层会显示在这里。</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Hide background</source>
        <translation>隐藏背景</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show background</source>
        <translation>显示背景</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Paper</source>
        <translation>纸纹</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>New layer</source>
        <translation>新建图层</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>New group</source>
        <translation>新建图层组</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate</source>
        <translation>复制图层</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Merge down</source>
        <translation>向下合并</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Clip to the layer below</source>
        <translation>剪贴到下方图层</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add or remove a mask</source>
        <translation>添加或移除蒙版</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Lock or unlock</source>
        <translation>锁定或解锁</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Background colour</source>
        <translation>背景色</translation>
    </message>
</context>
<context>
    <name>LayerPaperPopup</name>
    <message>
        <location filename="../qml/draw/panels/LayerPaperPopup.qml" line="+50"/>
        <source>Paper</source>
        <translation>纸纹</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Strength</source>
        <translation>强度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light</source>
        <translation>高光</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shadow</source>
        <translation>阴影</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deposit</source>
        <translation>沉积</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Done</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>LayerRow</name>
    <message>
        <location filename="../qml/draw/panels/LayerRow.qml" line="+94"/>
        <source>Hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>Fold group</source>
        <translation>折叠图层组</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Unfold group</source>
        <translation>展开图层组</translation>
    </message>
</context>
<context>
    <name>LoginWindow</name>
    <message>
        <location filename="../qml/window/LoginWindow.qml" line="+36"/>
        <location line="+323"/>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <location line="-315"/>
        <source>Your session has expired. Sign in again to go on.</source>
        <translation>登录已过期，请重新登录后继续。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Choose a nickname.</source>
        <translation>请设置昵称。</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Signing in did not work. Try again.</source>
        <translation>登录未成功，请重试。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The server&apos;s answer had no account in it. Try again later.</source>
        <translation>服务器的回复中没有账号信息，请稍后再试。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The account could not be created.</source>
        <translation>无法创建账号。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The password could not be changed.</source>
        <translation>无法修改密码。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Your account is ready. Sign in with your password.</source>
        <translation>账号已创建，请用密码登录。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Your password was changed. Sign in with the new one.</source>
        <translation>密码已修改，请用新密码登录。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>A verification code was sent to your phone.</source>
        <translation>验证码已发送到您的手机。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Complete the security check to get your code.</source>
        <translation>请完成安全验证以获取验证码。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The code could not be sent. Try again.</source>
        <translation>验证码发送失败，请重试。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The deletion could not be cancelled.</source>
        <translation>无法取消注销。</translation>
    </message>
    <message>
        <location line="+39"/>
        <location line="+132"/>
        <source>Create an account</source>
        <translation>注册账号</translation>
    </message>
    <message>
        <location line="-131"/>
        <source>Choose a new password</source>
        <translation>设置新密码</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Sign in to Orvina</source>
        <translation>登录 Orvina</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Phone code</source>
        <translation>验证码登录</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+71"/>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <location line="-60"/>
        <source>Nickname</source>
        <translation>昵称</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Phone number</source>
        <translation>手机号</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Verification code</source>
        <translation>验证码</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>New password (6 characters or more)</source>
        <translation>新密码（至少 6 个字符）</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Please wait…</source>
        <translation>请稍候…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create account</source>
        <translation>注册</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Sign in with WeChat</source>
        <translation>微信登录</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Forgot password?</source>
        <translation>忘记密码？</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Back to sign in</source>
        <translation>返回登录</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>This account is being deleted</source>
        <translation>此账号正在注销中</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>You asked to delete this account. Signing in now cancels the deletion and keeps the account.</source>
        <translation>您已申请注销此账号。现在登录将取消注销并保留账号。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Keep my account and sign in</source>
        <translation>保留账号并登录</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Do not sign in</source>
        <translation>不登录</translation>
    </message>
</context>
<context>
    <name>NameDialog</name>
    <message>
        <location filename="../qml/home/NameDialog.qml" line="+58"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>NavigatorPanel</name>
    <message>
        <location filename="../qml/draw/panels/NavigatorPanel.qml" line="+135"/>
        <source>Actual size</source>
        <translation>实际大小</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>No rotation</source>
        <translation>不旋转</translation>
    </message>
</context>
<context>
    <name>NewCanvasDialog</name>
    <message>
        <location filename="../qml/home/NewCanvasDialog.qml" line="+31"/>
        <source>px</source>
        <translation>像素</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>cm</source>
        <translation>厘米</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ft</source>
        <translation>英尺</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Screen</source>
        <translation>屏幕</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4K screen</source>
        <translation>4K 屏幕</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Square</source>
        <translation>正方形</translation>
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
        <translation>明信片</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>New canvas</source>
        <translation>新建画布</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 像素</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 × %2 %3, %4 ppi</source>
        <translation>%1 × %2 %3，%4 ppi</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Presets</source>
        <translation>预设</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Clipboard %1 × %2</source>
        <translation>剪贴板 %1 × %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Your sizes</source>
        <translation>自定义尺寸</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Forget this size</source>
        <translation>删除此尺寸</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Keep this size</source>
        <translation>保存此尺寸</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Resolution (ppi)</source>
        <translation>分辨率 (ppi)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pixel art</source>
        <translation>像素画</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Animation</source>
        <translation>动画</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Frames per second</source>
        <translation>每秒帧数</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Length (s)</source>
        <translation>时长（秒）</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The resolution must be between 10 and 600 ppi.</source>
        <translation>分辨率必须在 10 到 600 ppi 之间。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Each side must be between %1 and %2 pixels (now %3 × %4).</source>
        <translation>每条边必须在 %1 到 %2 像素之间（当前为 %3 × %4）。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 × %2 pixels at %3 ppi</source>
        <translation>%1 × %2 像素，%3 ppi</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Paper</source>
        <translation>纸纹</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Create</source>
        <translation>创建</translation>
    </message>
</context>
<context>
    <name>OrvPaintView</name>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_export.cpp" line="+253"/>
        <source>导出草稿失败</source>
        <translation>导出草稿失败</translation>
    </message>
</context>
<context>
    <name>OrvTexts</name>
    <message>
        <location filename="../qml/js/Shown.js" line="+15"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+32"/>
        <source>以下图层的文件已丢失，打开后为空白：%1。
可以从绘画过程修复草稿：修复只重画丢失或损坏的图层。是否现在修复？</source>
        <translation>以下图层的文件已丢失，打开后为空白：%1。
可以从绘画过程修复草稿：修复只重画丢失或损坏的图层。是否现在修复？</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/manager/AutoSaveManager.cpp" line="+89"/>
        <location filename="../engine/paint/draft/OrvGLView_autoSave.cpp" line="+36"/>
        <source>自动保存数据写入草稿文件失败! errorCode=%1 请尝试手动保存并联系官方解决!</source>
        <translation>自动保存数据写入草稿文件失败! errorCode=%1 请尝试手动保存并联系官方解决!</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/manager/DraftEngineManager.cpp" line="+33"/>
        <location filename="../engine/OrvEngineViews.cpp" line="+19"/>
        <source>您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。
请升级显卡驱动后再次尝试！</source>
        <translation>您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。
请升级显卡驱动后再次尝试！</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="+178"/>
        <location line="+52"/>
        <source>数据写入草稿文件失败! errorCode=%1 请检查磁盘是否可用后重试！</source>
        <translation>数据写入草稿文件失败! errorCode=%1 请检查磁盘是否可用后重试！</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/helper/DataFolder.cpp" line="+102"/>
        <source>无法创建目录: %1（可能原因：权限不足 / 路径无效 / 磁盘只读）</source>
        <translation>无法创建目录: %1（可能原因：权限不足 / 路径无效 / 磁盘只读）</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/EnginePaths.cpp" line="+276"/>
        <source>您当前磁盘(%1)空间不足，还需要约%2 MB可用空间，请清理磁盘后再试！</source>
        <translation>您当前磁盘(%1)空间不足，还需要约%2 MB可用空间，请清理磁盘后再试！</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="-51"/>
        <location line="+142"/>
        <source>数据写入草稿文件失败! errorCode=%1 请立即联系官方解决!</source>
        <translation>数据写入草稿文件失败! errorCode=%1 请立即联系官方解决!</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="+46"/>
        <source>调整尺寸后的草稿保存失败，errorCode=%1，请重试保存。</source>
        <translation>调整尺寸后的草稿保存失败，errorCode=%1，请重试保存。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvGLView_init.cpp" line="+150"/>
        <source>您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！</source>
        <translation>您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/manager/DraftStoreManager.cpp" line="+295"/>
        <source>%1个草稿已导入草稿箱。%2个草稿导入失败，错误信息：%3</source>
        <translation>%1个草稿已导入草稿箱。%2个草稿导入失败，错误信息：%3</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+652"/>
        <source>PSD图层“%1”的%2通道无法读取，已按空白导入</source>
        <translation>PSD图层“%1”的%2通道无法读取，已按空白导入</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="-4"/>
        <source>已修复为新草稿“%1”，损坏的草稿保持原样。</source>
        <translation>已修复为新草稿“%1”，损坏的草稿保持原样。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="-156"/>
        <location line="+10"/>
        <location line="+104"/>
        <source>图层数据保存失败，errorCode=%1</source>
        <translation>图层数据保存失败，errorCode=%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+2"/>
        <source>以下图层的文件已丢失，打开后为空白：%1。</source>
        <translation>以下图层的文件已丢失，打开后为空白：%1。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/controller/ProductController.cpp" line="+253"/>
        <source>草稿文件大小超过限制，最大支持 %1MB</source>
        <translation>草稿文件大小超过限制，最大支持 %1MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/helper/DataFolder.cpp" line="-8"/>
        <source>文件复制失败: %1 -&gt; %2, 错误: %3</source>
        <translation>文件复制失败: %1 -&gt; %2, 错误: %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="+6"/>
        <source>已另存为新草稿“%1”，原草稿保持不变。</source>
        <translation>已另存为新草稿“%1”，原草稿保持不变。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-450"/>
        <source>PSD的图层组嵌套超过%1层，无法导入</source>
        <translation>PSD的图层组嵌套超过%1层，无法导入</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/controller/ProductController.cpp" line="+0"/>
        <source>文件大小超过限制，最大支持 %1MB</source>
        <translation>文件大小超过限制，最大支持 %1MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/controller/ProductController.cpp" line="+41"/>
        <source>图片大小超过限制，最大支持 %1MB</source>
        <translation>图片大小超过限制，最大支持 %1MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/controller/ProductController.cpp" line="+32"/>
        <source>视频大小超过限制，最大支持 %1MB</source>
        <translation>视频大小超过限制，最大支持 %1MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/draft/DraftOpenTexts.h" line="+21"/>
        <source>草稿的图层组嵌套超过%1层，无法打开</source>
        <translation>草稿的图层组嵌套超过%1层，无法打开</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+351"/>
        <source>下一画笔位置无效：%1，当前位置：%2</source>
        <translation>下一画笔位置无效：%1，当前位置：%2</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/EngineTextsTable.h" line="+206"/>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="+184"/>
        <source>成功导入%1个画笔，失败%2个画笔</source>
        <translation>成功导入%1个画笔，失败%2个画笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="-6"/>
        <source>读取画笔数据失败，流状态：%1</source>
        <translation>读取画笔数据失败，流状态：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psbrush/AbrLoad.cpp" line="+18"/>
        <source>ABR文件损坏或不支持：%1</source>
        <translation>ABR文件损坏或不支持：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+164"/>
        <source>文件夹「%1」改名为「%2」</source>
        <translation>文件夹「%1」改名为「%2」</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="-19"/>
        <source>画笔起始位置无效：%1</source>
        <translation>画笔起始位置无效：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+30"/>
        <source>无法定位画笔数据：%1</source>
        <translation>无法定位画笔数据：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+181"/>
        <source>画笔数量超过上限：%1</source>
        <translation>画笔数量超过上限：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-29"/>
        <source>图层数据读取错误，%1</source>
        <translation>图层数据读取错误，%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psd/PsdHelper_read.cpp" line="+64"/>
        <source>读取目标文件失败！%1</source>
        <translation>读取目标文件失败！%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psd/ImageDataSection_write.cpp" line="+72"/>
        <location filename="../engine/psd/PsdHelper_write.cpp" line="+61"/>
        <source>写入目标文件失败！%1</source>
        <translation>写入目标文件失败！%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/psd/PsdHelper_write.cpp" line="-5"/>
        <source>创建目标文件失败！%1</source>
        <translation>创建目标文件失败！%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/helper/DataFolder.cpp" line="+116"/>
        <source>源目录不存在: %1</source>
        <translation>源目录不存在: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+5"/>
        <source>删除云端文件夹%1</source>
        <translation>删除云端文件夹%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/component/NetworkDownload.cpp" line="+100"/>
        <source>Download larger than the limit of %1 bytes</source>
        <translation>下载超过了 %1 字节的上限</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/EngineTextsTable.h" line="-1"/>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="-2"/>
        <source>成功导入%1个画笔</source>
        <translation>成功导入%1个画笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="-2"/>
        <source>删除云端草稿%1</source>
        <translation>删除云端草稿%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/manager/CloudDeskItem.cpp" line="+49"/>
        <location line="+17"/>
        <source>文件不存在 %1</source>
        <translation>文件不存在 %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="-12"/>
        <source>新建文件夹%1</source>
        <translation>新建文件夹%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="+3"/>
        <source>移动 %1 项</source>
        <translation>移动 %1 项</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="+384"/>
        <source>保存失败
%1</source>
        <translation>保存失败
%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_export.cpp" line="-190"/>
        <location line="+226"/>
        <source>正在导出%1</source>
        <translation>正在导出%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="+21"/>
        <source>%1失败！</source>
        <translation>%1失败！</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/PaintContext.cpp" line="+222"/>
        <source>%1(%2%)</source>
        <translation>%1(%2%)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>常用</source>
        <translation>常用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>铅笔</source>
        <translation>铅笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纹理</source>
        <translation>纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>散布</source>
        <translation>散布</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>涂抹与模糊</source>
        <translation>涂抹与模糊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>橡皮擦</source>
        <translation>橡皮擦</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>像素与特效</source>
        <translation>像素与特效</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柳叶笔</source>
        <translation>柳叶笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柳叶纹理</source>
        <translation>柳叶纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柳叶笔触</source>
        <translation>柳叶笔触</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>墨水</source>
        <translation>墨水</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>马克笔</source>
        <translation>马克笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>喷枪</source>
        <translation>喷枪</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩</source>
        <translation>水彩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水粉</source>
        <translation>水粉</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/BackgroundPaper.cpp" line="+28"/>
        <source>油画</source>
        <translation>油画</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>丙烯</source>
        <translation>丙烯</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粉笔与炭笔</source>
        <translation>粉笔与炭笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>硬边圆笔</source>
        <translation>硬边圆笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>软边圆笔</source>
        <translation>软边圆笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>勾线笔</source>
        <translation>勾线笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩笔</source>
        <translation>水彩笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油画笔</source>
        <translation>油画笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>涂抹</source>
        <translation>涂抹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>HB铅笔</source>
        <translation>HB铅笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2B铅笔</source>
        <translation>2B铅笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>6B铅笔</source>
        <translation>6B铅笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>自动铅笔</source>
        <translation>自动铅笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>彩色铅笔</source>
        <translation>彩色铅笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>素描侧锋</source>
        <translation>素描侧锋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纸纹笔</source>
        <translation>纸纹笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>画布笔</source>
        <translation>画布笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>海绵</source>
        <translation>海绵</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>石纹</source>
        <translation>石纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>方块纹理</source>
        <translation>方块纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>星星</source>
        <translation>星星</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>树叶</source>
        <translation>树叶</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草丛</source>
        <translation>草丛</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>飞溅</source>
        <translation>飞溅</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>云朵</source>
        <translation>云朵</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>手指涂抹</source>
        <translation>手指涂抹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔和涂抹</source>
        <translation>柔和涂抹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>模糊</source>
        <translation>模糊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纹理涂抹</source>
        <translation>纹理涂抹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>硬橡皮</source>
        <translation>硬橡皮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>软橡皮</source>
        <translation>软橡皮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颗粒橡皮</source>
        <translation>颗粒橡皮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>细橡皮</source>
        <translation>细橡皮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>像素橡皮</source>
        <translation>像素橡皮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>像素笔</source>
        <translation>像素笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>方头笔</source>
        <translation>方头笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>描边笔</source>
        <translation>描边笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>空心笔</source>
        <translation>空心笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>彩虹笔</source>
        <translation>彩虹笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>实心柳叶</source>
        <translation>实心柳叶</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔边柳叶</source>
        <translation>柔边柳叶</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>纸纹柳叶</source>
        <translation>纸纹柳叶</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粉笔柳叶</source>
        <translation>粉笔柳叶</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>毛笔柳叶</source>
        <translation>毛笔柳叶</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>马克柳叶</source>
        <translation>马克柳叶</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G笔</source>
        <translation>G笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>针管笔</source>
        <translation>针管笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>圆头勾线</source>
        <translation>圆头勾线</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>毛笔</source>
        <translation>毛笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>书法笔</source>
        <translation>书法笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>干墨笔</source>
        <translation>干墨笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>荧光笔</source>
        <translation>荧光笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>细马克笔</source>
        <translation>细马克笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>宽头马克笔</source>
        <translation>宽头马克笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔和喷枪</source>
        <translation>柔和喷枪</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>硬喷枪</source>
        <translation>硬喷枪</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颗粒喷枪</source>
        <translation>颗粒喷枪</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>喷溅</source>
        <translation>喷溅</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>湿水彩</source>
        <translation>湿水彩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>干水彩</source>
        <translation>干水彩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩边缘</source>
        <translation>水彩边缘</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>晕染</source>
        <translation>晕染</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水粉平涂</source>
        <translation>水粉平涂</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水粉干刷</source>
        <translation>水粉干刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>不透明水粉</source>
        <translation>不透明水粉</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油画圆笔</source>
        <translation>油画圆笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油画平笔</source>
        <translation>油画平笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>调色刀</source>
        <translation>调色刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>厚涂油画</source>
        <translation>厚涂油画</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>丙烯平笔</source>
        <translation>丙烯平笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>丙烯干刷</source>
        <translation>丙烯干刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>丙烯厚涂</source>
        <translation>丙烯厚涂</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粉笔</source>
        <translation>粉笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>色粉</source>
        <translation>色粉</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>炭笔</source>
        <translation>炭笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>炭条</source>
        <translation>炭条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>选区描边</source>
        <translation>选区描边</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManager.cpp" line="+44"/>
        <source>请检查网络连接后重试。</source>
        <translation>请检查网络连接后重试。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿数据冲突，请退出草稿后查看。</source>
        <translation>草稿数据冲突，请退出草稿后查看。</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerDownload.cpp" line="+37"/>
        <source>处理冲突失败</source>
        <translation>处理冲突失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>本地草稿创建失败</source>
        <translation>本地草稿创建失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>下载文件成功后更新本地草稿文件失败</source>
        <translation>下载文件成功后更新本地草稿文件失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>云端草稿不存在</source>
        <translation>云端草稿不存在</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>云端草稿下载未能开始</source>
        <translation>云端草稿下载未能开始</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿正在编辑，未替换</source>
        <translation>草稿正在编辑，未替换</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerEdits.cpp" line="+24"/>
        <source>删除未能保存，请重试</source>
        <translation>删除未能保存，请重试</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerLists.cpp" line="+45"/>
        <source>云端草稿列表的回复无法读取，本地记录未改动</source>
        <translation>云端草稿列表的回复无法读取，本地记录未改动</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/CloudDraftImplManagerUpload.cpp" line="-389"/>
        <source>云端草稿记录不存在，无法重试</source>
        <translation>云端草稿记录不存在，无法重试</translation>
    </message>
    <message>
        <location line="+160"/>
        <source>草稿不存在</source>
        <translation>草稿不存在</translation>
    </message>
    <message>
        <location line="+33"/>
        <location line="+173"/>
        <source>草稿未开启云同步</source>
        <translation>草稿未开启云同步</translation>
    </message>
    <message>
        <location line="-172"/>
        <location line="+1"/>
        <location line="+172"/>
        <source>未开启云同步</source>
        <translation>未开启云同步</translation>
    </message>
    <message>
        <location line="-147"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+33"/>
        <source>创建上传任务失败</source>
        <translation>创建上传任务失败</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../src/cloudDraft/manager/DraftCloudFileTaskManager.cpp" line="+595"/>
        <location line="+547"/>
        <source>云盘空间不够</source>
        <translation>云盘空间不够</translation>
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
        <translation>上传草稿异常</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+1"/>
        <source>本地草稿不存在</source>
        <translation>本地草稿不存在</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>创建云端文件夹冲突，请刷新后重试</source>
        <translation>创建云端文件夹冲突，请刷新后重试</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>创建云端文件夹冲突</source>
        <translation>创建云端文件夹冲突</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>获取最新云端草稿信息失败</source>
        <translation>获取最新云端草稿信息失败</translation>
    </message>
    <message>
        <location line="+37"/>
        <location line="+2"/>
        <source>草稿正在编辑，无法处理冲突</source>
        <translation>草稿正在编辑，无法处理冲突</translation>
    </message>
    <message>
        <location line="+68"/>
        <location line="+1"/>
        <location line="+37"/>
        <source>更新云端草稿信息失败</source>
        <translation>更新云端草稿信息失败</translation>
    </message>
    <message>
        <location line="-21"/>
        <source>云端文件夹被其他设备删除，请刷新后重试</source>
        <translation>云端文件夹被其他设备删除，请刷新后重试</translation>
    </message>
    <message>
        <location line="+263"/>
        <location line="+20"/>
        <source>重试创建任务错误</source>
        <translation>重试创建任务错误</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.cpp" line="-84"/>
        <source>服务器没有应答</source>
        <translation>服务器没有应答</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>本地记录无法读取</source>
        <translation>本地记录无法读取</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>等待前面搁置的修改</source>
        <translation>等待前面搁置的修改</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>目标文件夹还不在云端</source>
        <translation>目标文件夹还不在云端</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>有云端修改未能完成，已搁置，可重试或放弃</source>
        <translation>有云端修改未能完成，已搁置，可重试或放弃</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>云端修改</source>
        <translation>云端修改</translation>
    </message>
    <message>
        <location line="+302"/>
        <location filename="../src/helper/DataFolder.cpp" line="-115"/>
        <location filename="../src/paint/OrvPaintVideoView.cpp" line="+320"/>
        <location filename="../src/paint/OrvPaintView.cpp" line="+236"/>
        <source>未知错误</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <location line="+297"/>
        <source>未知的修改</source>
        <translation>未知的修改</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/DraftCloudFileTaskManager.cpp" line="-563"/>
        <source>草稿文件无法读取</source>
        <translation>草稿文件无法读取</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>任务文件列表创建失败</source>
        <translation>任务文件列表创建失败</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>复制变更文件失败</source>
        <translation>复制变更文件失败</translation>
    </message>
    <message>
        <location line="+545"/>
        <source>本地上传文件发生变更</source>
        <translation>本地上传文件发生变更</translation>
    </message>
    <message>
        <location filename="../src/cloudDraft/manager/DraftCloudFileTaskManagerDownload.cpp" line="+144"/>
        <source>云端草稿文件列表为空</source>
        <translation>云端草稿文件列表为空</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>云端草稿文件路径无效</source>
        <translation>云端草稿文件路径无效</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>云端草稿文件大小无效</source>
        <translation>云端草稿文件大小无效</translation>
    </message>
    <message>
        <location line="+342"/>
        <source>云端停止了响应，下载已停止。请稍后重试。</source>
        <translation>云端停止了响应，下载已停止。请稍后重试。</translation>
    </message>
    <message>
        <location filename="../src/component/BrushPackage.cpp" line="+58"/>
        <source>最近使用</source>
        <translation>最近使用</translation>
    </message>
    <message>
        <location filename="../src/controller/CrashController.cpp" line="-330"/>
        <source>崩溃日志上传失败</source>
        <translation>崩溃日志上传失败</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>日志上传失败</source>
        <translation>日志上传失败</translation>
    </message>
    <message>
        <location line="+138"/>
        <location filename="../src/controller/ProductController.cpp" line="-292"/>
        <location filename="../src/controller/PublishController.cpp" line="+401"/>
        <source>OSS凭证获取失败</source>
        <translation>OSS凭证获取失败</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>文件上传失败</source>
        <translation>文件上传失败</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>dump文件不存在或为空</source>
        <translation>dump文件不存在或为空</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>用户未同意发送崩溃报告</source>
        <translation>用户未同意发送崩溃报告</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>文件压缩失败</source>
        <translation>文件压缩失败</translation>
    </message>
    <message>
        <location line="+30"/>
        <location line="+55"/>
        <source>用户未同意上传日志</source>
        <translation>用户未同意上传日志</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>log文件夹不存在</source>
        <translation>log文件夹不存在</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>没有日志文件</source>
        <translation>没有日志文件</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>文本日志压缩失败</source>
        <translation>文本日志压缩失败</translation>
    </message>
    <message>
        <location filename="../src/controller/MaterialCloudController.cpp" line="+179"/>
        <source>笔刷文件</source>
        <translation>笔刷文件</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/manager/CloudDeskItem.cpp" line="+21"/>
        <source>图片文件</source>
        <translation>图片文件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>草稿文件</source>
        <translation>草稿文件</translation>
    </message>
    <message>
        <location filename="../src/controller/ProductController.cpp" line="-2"/>
        <source>上传参数错误，请重试</source>
        <translation>上传参数错误，请重试</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>上传已取消</source>
        <translation>上传已取消</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>不支持的上传类型，请联系开发者</source>
        <translation>不支持的上传类型，请联系开发者</translation>
    </message>
    <message>
        <location line="+212"/>
        <source>画笔文件导出失败，请检查画笔数据</source>
        <translation>画笔文件导出失败，请检查画笔数据</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草稿文件导出失败，请检查草稿数据</source>
        <translation>草稿文件导出失败，请检查草稿数据</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>画笔文件上传失败，请检查网络连接</source>
        <translation>画笔文件上传失败，请检查网络连接</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草稿文件上传失败，请检查网络连接</source>
        <translation>草稿文件上传失败，请检查网络连接</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>图片文件不存在，请重新选择</source>
        <translation>图片文件不存在，请重新选择</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>图片上传失败，请检查网络连接</source>
        <translation>图片上传失败，请检查网络连接</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>视频文件不存在，请重新选择</source>
        <translation>视频文件不存在，请重新选择</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>视频封面图上传失败，请检查网络连接</source>
        <translation>视频封面图上传失败，请检查网络连接</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>视频上传失败，请检查网络连接</source>
        <translation>视频上传失败，请检查网络连接</translation>
    </message>
    <message>
        <location filename="../src/controller/PublishController.cpp" line="-304"/>
        <source>网络请求失败，请检查网络设置</source>
        <translation>网络请求失败，请检查网络设置</translation>
    </message>
    <message>
        <location line="+142"/>
        <location line="+147"/>
        <source>封面图导出失败</source>
        <translation>封面图导出失败</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>云端同步未完成，请稍后再试</source>
        <translation>云端同步未完成，请稍后再试</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>封面图读取失败</source>
        <translation>封面图读取失败</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>封面图上传失败</source>
        <translation>封面图上传失败</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>数据包生成失败</source>
        <translation>数据包生成失败</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>数据包上传失败</source>
        <translation>数据包上传失败</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>视频文件上传失败</source>
        <translation>视频文件上传失败</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>发布失败，请稍后再试</source>
        <translation>发布失败，请稍后再试</translation>
    </message>
    <message>
        <location filename="../src/controller/WorkController.cpp" line="+64"/>
        <source>作品编号无效</source>
        <translation>作品编号无效</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>作品数据解压失败</source>
        <translation>作品数据解压失败</translation>
    </message>
    <message>
        <location filename="../src/helper/DataFolder.cpp" line="+120"/>
        <location filename="../src/helper/DataFolderTransfer.cpp" line="+115"/>
        <source>请选择当前目录之外的文件夹作为保存位置!</source>
        <translation>请选择当前目录之外的文件夹作为保存位置!</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>复制后文件不完整</source>
        <translation>复制后文件不完整</translation>
    </message>
    <message>
        <location filename="../src/helper/DataFolderTransfer.cpp" line="-10"/>
        <source>请先完成数据修复后再迁移存储路径</source>
        <translation>请先完成数据修复后再迁移存储路径</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>未发现需要修复的草稿数据</source>
        <translation>未发现需要修复的草稿数据</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>无法保存新的存储路径，数据仍在原位置</source>
        <translation>无法保存新的存储路径，数据仍在原位置</translation>
    </message>
    <message>
        <location filename="../src/main/StartupProgram.cpp" line="+326"/>
        <source>启动失败</source>
        <translation>启动失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>检测到显卡驱动异常或OpenGL组件缺失。

请尝试更新显卡驱动后重新启动</source>
        <translation>检测到显卡驱动异常或OpenGL组件缺失。

请尝试更新显卡驱动后重新启动</translation>
    </message>
    <message>
        <location filename="../src/manager/BrushStoreManager.cpp" line="+1022"/>
        <location line="+25"/>
        <source>正片叠底</source>
        <translation>正片叠底</translation>
    </message>
    <message>
        <location line="-25"/>
        <location line="+24"/>
        <source>变暗</source>
        <translation>变暗</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+25"/>
        <source>颜色加深</source>
        <translation>颜色加深</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+24"/>
        <source>线性加深</source>
        <translation>线性加深</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+26"/>
        <source>变亮</source>
        <translation>变亮</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+26"/>
        <source>颜色减淡</source>
        <translation>颜色减淡</translation>
    </message>
    <message>
        <location line="-25"/>
        <location line="+27"/>
        <source>叠加</source>
        <translation>叠加</translation>
    </message>
    <message>
        <location line="-27"/>
        <location line="+29"/>
        <source>实色混合</source>
        <translation>实色混合</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+29"/>
        <source>差值</source>
        <translation>差值</translation>
    </message>
    <message>
        <location line="-28"/>
        <location line="+29"/>
        <source>减去</source>
        <translation>减去</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+29"/>
        <source>划分</source>
        <translation>划分</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>线性高度(旧)</source>
        <translation>线性高度(旧)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>高度(旧)</source>
        <translation>高度(旧)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>线性高度</source>
        <translation>线性高度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>高度</source>
        <translation>高度</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>正常</source>
        <translation>正常</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>深色</source>
        <translation>深色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>发光</source>
        <translation>发光</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>滤色(屏幕)</source>
        <translation>滤色(屏幕)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>线性减淡</source>
        <translation>线性减淡</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>浅色</source>
        <translation>浅色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>柔光</source>
        <translation>柔光</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>强光</source>
        <translation>强光</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>亮光</source>
        <translation>亮光</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>线性光</source>
        <translation>线性光</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>点光</source>
        <translation>点光</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>排除</source>
        <translation>排除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>色相</source>
        <translation>色相</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>饱和度</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颜色</source>
        <translation>颜色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>明度</source>
        <translation>明度</translation>
    </message>
    <message>
        <location filename="../src/manager/CloudDeskItem.cpp" line="-33"/>
        <source>获取文件MD5值失败</source>
        <translation>获取文件MD5值失败</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>笔刷已不存在</source>
        <translation>笔刷已不存在</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草稿已不存在</source>
        <translation>草稿已不存在</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>导出笔刷失败</source>
        <translation>导出笔刷失败</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>导出草稿失败</source>
        <translation>导出草稿失败</translation>
    </message>
    <message>
        <location filename="../src/manager/CloudDeskManager.cpp" line="+35"/>
        <source>储存空间已满，无法继续上传文件</source>
        <translation>储存空间已满，无法继续上传文件</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>已有上传任务正在进行</source>
        <translation>已有上传任务正在进行</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>请先登录</source>
        <translation>请先登录</translation>
    </message>
    <message>
        <location line="+264"/>
        <location line="+110"/>
        <source>服务器应答无法解析</source>
        <translation>服务器应答无法解析</translation>
    </message>
    <message>
        <location line="-101"/>
        <source>服务器拒绝了文件检查</source>
        <translation>服务器拒绝了文件检查</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>上传文件失败</source>
        <translation>上传文件失败</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>服务器拒绝了文件上报</source>
        <translation>服务器拒绝了文件上报</translation>
    </message>
    <message>
        <location filename="../src/manager/DraftEngineManager.cpp" line="-1"/>
        <location filename="../engine/OrvEngineViews.cpp" line="-2"/>
        <source>您当前的OpenGL环境异常，请重启Orvina再试！</source>
        <translation>您当前的OpenGL环境异常，请重启Orvina再试！</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintVideoView.cpp" line="-296"/>
        <location filename="../src/paint/OrvPaintView.cpp" line="-208"/>
        <source>您的系统环境不支持创建画布,请升级显卡驱动或联系Orvina官方解决!</source>
        <translation>您的系统环境不支持创建画布,请升级显卡驱动或联系Orvina官方解决!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>视频导出失败</source>
        <translation>视频导出失败</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintVideoView_callbacks.cpp" line="+150"/>
        <location filename="../src/paint/OrvPaintView_callbacks.cpp" line="+481"/>
        <source>退出失败</source>
        <translation>退出失败</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintView.cpp" line="+1"/>
        <source>画布渲染环境异常，当前画布可能无法继续正常显示。请保存作品并重启软件；若问题反复出现，请升级显卡驱动或联系Orvina官方解决。</source>
        <translation>画布渲染环境异常，当前画布可能无法继续正常显示。请保存作品并重启软件；若问题反复出现，请升级显卡驱动或联系Orvina官方解决。</translation>
    </message>
    <message>
        <location filename="../src/paint/OrvPaintView_callbacks.cpp" line="-7"/>
        <location filename="../engine/EngineTextsTable.h" line="-2"/>
        <location filename="../engine/paint/draft/OrvGLView_open.cpp" line="+61"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-80"/>
        <location line="+46"/>
        <location line="+33"/>
        <location filename="../engine/paint/view/OrvPaintView_replay.cpp" line="+164"/>
        <source>保存失败</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <location filename="../engine/BackgroundPaper.cpp" line="-5"/>
        <source>无纸纹</source>
        <translation>无纸纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>粗水彩</source>
        <translation>粗水彩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>中水彩</source>
        <translation>中水彩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>细水彩</source>
        <translation>细水彩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水墨</source>
        <translation>水墨</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>书法</source>
        <translation>书法</translation>
    </message>
    <message>
        <location filename="../engine/EngineTextsTable.h" line="-200"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+185"/>
        <location line="+14"/>
        <location line="+11"/>
        <source>撤销画线</source>
        <translation>撤销画线</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-25"/>
        <location line="+14"/>
        <location line="+11"/>
        <source>恢复画线</source>
        <translation>恢复画线</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+262"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-2"/>
        <source>撤销选区</source>
        <translation>撤销选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复选区</source>
        <translation>恢复选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="+96"/>
        <source>撤销液化</source>
        <translation>撤销液化</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="+24"/>
        <source>恢复液化</source>
        <translation>恢复液化</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="-47"/>
        <source>撤销液化错误</source>
        <translation>撤销液化错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMasks.cpp" line="+30"/>
        <source>恢复液化错误</source>
        <translation>恢复液化错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+62"/>
        <source>撤销添加图层</source>
        <translation>撤销添加图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+0"/>
        <source>恢复添加图层</source>
        <translation>恢复添加图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+449"/>
        <source>撤销画布盖印</source>
        <translation>撤销画布盖印</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复画布盖印</source>
        <translation>恢复画布盖印</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+28"/>
        <source>撤销添加图层组</source>
        <translation>撤销添加图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+0"/>
        <source>恢复添加图层组</source>
        <translation>恢复添加图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="+206"/>
        <location line="+9"/>
        <location line="+5"/>
        <location line="+74"/>
        <source>撤销删除图层</source>
        <translation>撤销删除图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-88"/>
        <location line="+9"/>
        <location line="+5"/>
        <location line="+74"/>
        <source>恢复删除图层</source>
        <translation>恢复删除图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-38"/>
        <location line="+10"/>
        <location line="+7"/>
        <location line="+30"/>
        <source>撤销删除图层组</source>
        <translation>撤销删除图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-47"/>
        <location line="+10"/>
        <location line="+7"/>
        <location line="+30"/>
        <source>恢复删除图层组</source>
        <translation>恢复删除图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+195"/>
        <location line="+8"/>
        <source>撤销解散图层组</source>
        <translation>撤销解散图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-8"/>
        <location line="+8"/>
        <source>恢复解散图层组</source>
        <translation>恢复解散图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-61"/>
        <location line="+24"/>
        <source>撤销合并入新图层组</source>
        <translation>撤销合并入新图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-24"/>
        <location line="+24"/>
        <source>恢复合并入新图层组</source>
        <translation>恢复合并入新图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="+67"/>
        <location line="+19"/>
        <source>撤销删除选中图层</source>
        <translation>撤销删除选中图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-19"/>
        <location line="+19"/>
        <source>恢复删除选中图层</source>
        <translation>恢复删除选中图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="-46"/>
        <source>撤销合并选中图层</source>
        <translation>撤销合并选中图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复合并选中图层</source>
        <translation>恢复合并选中图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-257"/>
        <location line="+8"/>
        <source>撤销复制图层</source>
        <translation>撤销复制图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-8"/>
        <location line="+8"/>
        <source>恢复复制图层</source>
        <translation>恢复复制图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="+17"/>
        <location line="+25"/>
        <location line="+11"/>
        <source>撤销复制图层组</source>
        <translation>撤销复制图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoCopyDelete.cpp" line="-36"/>
        <location line="+25"/>
        <location line="+11"/>
        <source>恢复复制图层组</source>
        <translation>恢复复制图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+205"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+43"/>
        <source>撤销清除图层</source>
        <translation>撤销清除图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复清除图层</source>
        <translation>恢复清除图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销清除选区</source>
        <translation>撤销清除选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复清除选区</source>
        <translation>恢复清除选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销反选选区</source>
        <translation>撤销反选选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复反选选区</source>
        <translation>恢复反选选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销添加图片</source>
        <translation>撤销添加图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复添加图片</source>
        <translation>恢复添加图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销添加文字</source>
        <translation>撤销添加文字</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复添加文字</source>
        <translation>恢复添加文字</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="-44"/>
        <source>撤销移动图层</source>
        <translation>撤销移动图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+0"/>
        <source>恢复移动图层</source>
        <translation>恢复移动图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+94"/>
        <source>撤销图层排序</source>
        <translation>撤销图层排序</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMove.cpp" line="+0"/>
        <source>恢复图层排序</source>
        <translation>恢复图层排序</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="-169"/>
        <source>撤销设置混合模式</source>
        <translation>撤销设置混合模式</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复设置混合模式</source>
        <translation>恢复设置混合模式</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+12"/>
        <source>撤销设置透明度</source>
        <translation>撤销设置透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复设置透明度</source>
        <translation>恢复设置透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+10"/>
        <source>撤销隐藏图层</source>
        <translation>撤销隐藏图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复隐藏图层</source>
        <translation>恢复隐藏图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销显示图层</source>
        <translation>撤销显示图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复显示图层</source>
        <translation>恢复显示图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+69"/>
        <source>撤销翻转画布</source>
        <translation>撤销翻转画布</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复翻转画布</source>
        <translation>恢复翻转画布</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="-34"/>
        <source>撤销合并图层</source>
        <translation>撤销合并图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoMerge.cpp" line="+0"/>
        <source>恢复合并图层</source>
        <translation>恢复合并图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+10"/>
        <source>撤销解锁透明度</source>
        <translation>撤销解锁透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复解锁透明度</source>
        <translation>恢复解锁透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销锁定透明度</source>
        <translation>撤销锁定透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复锁定透明度</source>
        <translation>恢复锁定透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+41"/>
        <source>撤销填色</source>
        <translation>撤销填色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复填色</source>
        <translation>恢复填色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销更改画布尺寸</source>
        <translation>撤销更改画布尺寸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复更改画布尺寸</source>
        <translation>恢复更改画布尺寸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销更改图像尺寸</source>
        <translation>撤销更改图像尺寸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复更改图像尺寸</source>
        <translation>恢复更改图像尺寸</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+8"/>
        <source>撤销滤镜</source>
        <translation>撤销滤镜</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复滤镜</source>
        <translation>恢复滤镜</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+9"/>
        <source>撤销设置剪贴蒙版</source>
        <translation>撤销设置剪贴蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoInsert.cpp" line="+0"/>
        <source>恢复设置剪贴蒙版</source>
        <translation>恢复设置剪贴蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+34"/>
        <source>撤销滤镜描边</source>
        <translation>撤销滤镜描边</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+2"/>
        <source>恢复滤镜描边</source>
        <translation>恢复滤镜描边</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-4"/>
        <source>撤销渐变填充</source>
        <translation>撤销渐变填充</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复渐变填充</source>
        <translation>恢复渐变填充</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="-12"/>
        <source>撤销隐藏图层组</source>
        <translation>撤销隐藏图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复隐藏图层组</source>
        <translation>恢复隐藏图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销显示图层组</source>
        <translation>撤销显示图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复显示图层组</source>
        <translation>恢复显示图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+46"/>
        <source>撤销图层重命名</source>
        <translation>撤销图层重命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复图层重命名</source>
        <translation>恢复图层重命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+16"/>
        <source>撤销图层组重命名</source>
        <translation>撤销图层组重命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复图层组重命名</source>
        <translation>恢复图层组重命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="-37"/>
        <source>撤销锁定图层</source>
        <translation>撤销锁定图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复锁定图层</source>
        <translation>恢复锁定图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销锁定图层组</source>
        <translation>撤销锁定图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复锁定图层组</source>
        <translation>恢复锁定图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+2"/>
        <source>撤销解锁图层</source>
        <translation>撤销解锁图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复解锁图层</source>
        <translation>恢复解锁图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>撤销解锁图层组</source>
        <translation>撤销解锁图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复解锁图层组</source>
        <translation>恢复解锁图层组</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销图层创建选区</source>
        <translation>撤销图层创建选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复图层创建选区</source>
        <translation>恢复图层创建选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+249"/>
        <source>撤销设置背景纹理</source>
        <translation>撤销设置背景纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复设置背景纹理</source>
        <translation>恢复设置背景纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="-10"/>
        <source>撤销修改参考</source>
        <translation>撤销修改参考</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复修改参考</source>
        <translation>恢复修改参考</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="-3"/>
        <source>撤销打开参考</source>
        <translation>撤销打开参考</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复打开参考</source>
        <translation>恢复打开参考</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+2"/>
        <source>撤销关闭参考</source>
        <translation>撤销关闭参考</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_background.cpp" line="+0"/>
        <source>恢复关闭参考</source>
        <translation>恢复关闭参考</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+47"/>
        <source>撤销添加音轨</source>
        <translation>撤销添加音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复添加音轨</source>
        <translation>恢复添加音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+1"/>
        <source>撤销复制音轨</source>
        <translation>撤销复制音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复复制音轨</source>
        <translation>恢复复制音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>撤销删除音轨</source>
        <translation>撤销删除音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复删除音轨</source>
        <translation>恢复删除音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+1"/>
        <source>撤销移动音轨</source>
        <translation>撤销移动音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复移动音轨</source>
        <translation>恢复移动音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>撤销分割音轨</source>
        <translation>撤销分割音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复分割音轨</source>
        <translation>恢复分割音轨</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="-2"/>
        <source>撤销修改音轨长度</source>
        <translation>撤销修改音轨长度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoDispatch.cpp" line="+0"/>
        <source>恢复修改音轨长度</source>
        <translation>恢复修改音轨长度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+43"/>
        <source>撤销改变背景色</source>
        <translation>撤销改变背景色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复改变背景色</source>
        <translation>恢复改变背景色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+8"/>
        <source>撤销显示背景色</source>
        <translation>撤销显示背景色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复显示背景色</source>
        <translation>恢复显示背景色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+2"/>
        <source>撤销隐藏背景色</source>
        <translation>撤销隐藏背景色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoAttr.cpp" line="+0"/>
        <source>恢复隐藏背景色</source>
        <translation>恢复隐藏背景色</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="-18"/>
        <source>撤销复制选区</source>
        <translation>撤销复制选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+0"/>
        <source>恢复复制选区</source>
        <translation>恢复复制选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+2"/>
        <source>撤销剪切选区</source>
        <translation>撤销剪切选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="+0"/>
        <source>恢复剪切选区</source>
        <translation>恢复剪切选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+34"/>
        <source>撤销添加图层蒙版</source>
        <translation>撤销添加图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复添加图层蒙版</source>
        <translation>恢复添加图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+23"/>
        <source>撤销删除图层蒙版</source>
        <translation>撤销删除图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复删除图层蒙版</source>
        <translation>恢复删除图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+9"/>
        <source>撤销停用图层蒙版</source>
        <translation>撤销停用图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复停用图层蒙版</source>
        <translation>恢复停用图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+2"/>
        <source>撤销启用图层蒙版</source>
        <translation>撤销启用图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复启用图层蒙版</source>
        <translation>恢复启用图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+30"/>
        <source>撤销应用图层蒙版</source>
        <translation>撤销应用图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复应用图层蒙版</source>
        <translation>恢复应用图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+7"/>
        <source>撤销反相图层蒙版</source>
        <translation>撤销反相图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复反相图层蒙版</source>
        <translation>恢复反相图层蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+22"/>
        <source>撤销清除蒙版</source>
        <translation>撤销清除蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLayerMask.cpp" line="+0"/>
        <source>恢复清除蒙版</source>
        <translation>恢复清除蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+148"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+250"/>
        <source>撤销添加轨道</source>
        <translation>撤销添加轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复添加轨道</source>
        <translation>恢复添加轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+15"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <source>撤销删除轨道</source>
        <translation>撤销删除轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+11"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复删除轨道</source>
        <translation>恢复删除轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+2"/>
        <source>撤销添加帧</source>
        <translation>撤销添加帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复添加帧</source>
        <translation>恢复添加帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <source>撤销删除帧</source>
        <translation>撤销删除帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复删除帧</source>
        <translation>恢复删除帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+89"/>
        <location line="+50"/>
        <source>撤销添加画布帧</source>
        <translation>撤销添加画布帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-24"/>
        <location line="+52"/>
        <source>恢复添加画布帧</source>
        <translation>恢复添加画布帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+25"/>
        <source>撤销删除画布帧</source>
        <translation>撤销删除画布帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+21"/>
        <source>恢复删除画布帧</source>
        <translation>恢复删除画布帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-74"/>
        <source>撤销添加音频帧</source>
        <translation>撤销添加音频帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+28"/>
        <source>恢复添加音频帧</source>
        <translation>恢复添加音频帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+25"/>
        <source>撤销删除音频帧</source>
        <translation>撤销删除音频帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+21"/>
        <source>恢复删除音频帧</source>
        <translation>恢复删除音频帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+21"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <source>撤销复制帧</source>
        <translation>撤销复制帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+14"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复复制帧</source>
        <translation>恢复复制帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+33"/>
        <source>撤销粘贴帧</source>
        <translation>撤销粘贴帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+34"/>
        <source>恢复粘贴帧</source>
        <translation>恢复粘贴帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+102"/>
        <location line="+61"/>
        <source>撤销扩展帧</source>
        <translation>撤销扩展帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-34"/>
        <location line="+59"/>
        <source>恢复扩展帧</source>
        <translation>恢复扩展帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撤销移动帧</source>
        <translation>撤销移动帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>恢复移动帧</source>
        <translation>恢复移动帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="-147"/>
        <source>撤销剪切帧</source>
        <translation>撤销剪切帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoFrameHandlers.cpp" line="+31"/>
        <source>恢复剪切帧</source>
        <translation>恢复剪切帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-52"/>
        <source>撤销创建轨道</source>
        <translation>撤销创建轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复创建轨道</source>
        <translation>恢复创建轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+126"/>
        <source>撤销剪切轨道</source>
        <translation>撤销剪切轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复剪切轨道</source>
        <translation>恢复剪切轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+22"/>
        <source>撤销移动轨道</source>
        <translation>撤销移动轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复移动轨道</source>
        <translation>恢复移动轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-56"/>
        <source>撤销粘贴轨道</source>
        <translation>撤销粘贴轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复粘贴轨道</source>
        <translation>恢复粘贴轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-25"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-3"/>
        <source>撤销复制轨道</source>
        <translation>撤销复制轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复复制轨道</source>
        <translation>恢复复制轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+94"/>
        <source>撤销显示轨道</source>
        <translation>撤销显示轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复显示轨道</source>
        <translation>恢复显示轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+1"/>
        <source>撤销隐藏轨道</source>
        <translation>撤销隐藏轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复隐藏轨道</source>
        <translation>恢复隐藏轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+53"/>
        <source>撤销显示帧</source>
        <translation>撤销显示帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复显示帧</source>
        <translation>恢复显示帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+1"/>
        <source>撤销隐藏帧</source>
        <translation>撤销隐藏帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复隐藏帧</source>
        <translation>恢复隐藏帧</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-42"/>
        <source>撤销设置轨道名称</source>
        <translation>撤销设置轨道名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复设置轨道名称</source>
        <translation>恢复设置轨道名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+4"/>
        <source>撤销粘贴</source>
        <translation>撤销粘贴</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复粘贴</source>
        <translation>恢复粘贴</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+58"/>
        <location line="+16"/>
        <location line="+18"/>
        <source>撤销删除空格</source>
        <translation>撤销删除空格</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-34"/>
        <location line="+16"/>
        <location line="+18"/>
        <source>恢复删除空格</source>
        <translation>恢复删除空格</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-79"/>
        <source>撤销设置轨道透明度</source>
        <translation>撤销设置轨道透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+0"/>
        <source>恢复设置轨道透明度</source>
        <translation>恢复设置轨道透明度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+2"/>
        <source>撤销删除帧格</source>
        <translation>撤销删除帧格</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复删除帧格</source>
        <translation>恢复删除帧格</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-1"/>
        <source>撤销插入帧格</source>
        <translation>撤销插入帧格</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复插入帧格</source>
        <translation>恢复插入帧格</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+2"/>
        <source>撤销填充时长</source>
        <translation>撤销填充时长</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+0"/>
        <source>恢复填充时长</source>
        <translation>恢复填充时长</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-221"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="-3"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="+31"/>
        <source>无法继续撤销了</source>
        <translation>无法继续撤销了</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+2"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="+1"/>
        <source>无法继续恢复了</source>
        <translation>无法继续恢复了</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+89"/>
        <source>撤销</source>
        <translation>撤销</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="+5"/>
        <source>重做</source>
        <translation>重做</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerFlip.cpp" line="+106"/>
        <source>已盖印画布到新图层</source>
        <translation>已盖印画布到新图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-81"/>
        <location line="+94"/>
        <source>保存完毕</source>
        <translation>保存完毕</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-109"/>
        <source>正在保存</source>
        <translation>正在保存</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="-4"/>
        <source>导入画笔失败</source>
        <translation>导入画笔失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内置笔刷无法进行此操作</source>
        <translation>内置笔刷无法进行此操作</translation>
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
        <translation>当前图层已锁定</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="-5"/>
        <source>不支持图层组的合并操作</source>
        <translation>不支持图层组的合并操作</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="+87"/>
        <location filename="../engine/paint/layers/OrvGLView_layerGroup.cpp" line="+144"/>
        <source>当前图层组已锁定</source>
        <translation>当前图层组已锁定</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="+6"/>
        <location line="+94"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="+129"/>
        <location line="+153"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+93"/>
        <source>当前选择包含锁定项</source>
        <translation>当前选择包含锁定项</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/strokes/OrvGLView_strokeSubmit.cpp" line="+0"/>
        <location filename="../engine/paint/tools/OrvGLView_gradient.cpp" line="-2"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-4"/>
        <location filename="../engine/paint/tools/OrvGLView_shape.cpp" line="-1"/>
        <source>不能在隐藏图层上绘画</source>
        <translation>不能在隐藏图层上绘画</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/strokes/OrvGLView_strokeSubmit.cpp" line="-10"/>
        <location filename="../engine/paint/tools/OrvGLView_gradient.cpp" line="-2"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-4"/>
        <location filename="../engine/paint/tools/OrvGLView_shape.cpp" line="-1"/>
        <source>不能在图层组上绘画</source>
        <translation>不能在图层组上绘画</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="+213"/>
        <location filename="../engine/paint/view/OrvPaintView_importImage.cpp" line="+52"/>
        <source>不能在图层组上进行此操作</source>
        <translation>不能在图层组上进行此操作</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selection.cpp" line="+313"/>
        <source>魔术棒不能对图层组采样</source>
        <translation>魔术棒不能对图层组采样</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerFlip.cpp" line="+29"/>
        <location filename="../engine/paint/layers/OrvGLView_layerInsert.cpp" line="+22"/>
        <location filename="../engine/paint/layers/OrvGLView_layerShared.cpp" line="+53"/>
        <source>不能再添加图层了</source>
        <translation>不能再添加图层了</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="-182"/>
        <location line="+72"/>
        <location line="+118"/>
        <source>不能删除最后图层</source>
        <translation>不能删除最后图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="-290"/>
        <source>当前图层为第一图层，无法向下合并</source>
        <translation>当前图层为第一图层，无法向下合并</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMove.cpp" line="+212"/>
        <source>移动失败，可用图层数不足</source>
        <translation>移动失败，可用图层数不足</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerGroup.cpp" line="-77"/>
        <source>添加图层组失败，可用图层数不足</source>
        <translation>添加图层组失败，可用图层数不足</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerGroup.cpp" line="+2"/>
        <location filename="../engine/paint/layers/OrvGLView_layerShared.cpp" line="+2"/>
        <source>添加帧失败，可用图层数不足</source>
        <translation>添加帧失败，可用图层数不足</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerMask.cpp" line="+94"/>
        <source>不能再添加图层蒙版了</source>
        <translation>不能再添加图层蒙版了</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/layers/OrvGLView_layerClip.cpp" line="+152"/>
        <source>第一个图层不能设置剪贴蒙版</source>
        <translation>第一个图层不能设置剪贴蒙版</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/draft/DraftOpenTexts.h" line="-3"/>
        <source>图层数据损坏</source>
        <translation>图层数据损坏</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/view/OrvPaintView_replay.cpp" line="-1"/>
        <source>抱歉，此草稿过程缺失，无法使用修复草稿功能</source>
        <translation>抱歉，此草稿过程缺失，无法使用修复草稿功能</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-416"/>
        <source>选区外部无法填充</source>
        <translation>选区外部无法填充</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/tools/OrvGLView_gradient.cpp" line="-152"/>
        <location line="+275"/>
        <location filename="../engine/paint/tools/OrvGLView_paintPot.cpp" line="-18"/>
        <source>填充范围过大, 填充失败!</source>
        <translation>填充范围过大, 填充失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+294"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="+187"/>
        <source>创建新图层失败</source>
        <translation>创建新图层失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>多选图层操作暂不支持到新图层</source>
        <translation>多选图层操作暂不支持到新图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_selection.cpp" line="-145"/>
        <source>不能从空图层建立选区</source>
        <translation>不能从空图层建立选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_deform.cpp" line="+90"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="-306"/>
        <source>没有选中图层</source>
        <translation>没有选中图层</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_deform.cpp" line="+47"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+7"/>
        <source>没有选中内容</source>
        <translation>没有选中内容</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="-59"/>
        <source>导入内容为空</source>
        <translation>导入内容为空</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>吸管工具初始化失败</source>
        <translation>吸管工具初始化失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/frames/OrvGLView_animTracks.cpp" line="+65"/>
        <source>不能删除最后轨道</source>
        <translation>不能删除最后轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/frames/OrvGLView_animTracks.cpp" line="+24"/>
        <source>不能剪切最后轨道</source>
        <translation>不能剪切最后轨道</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>当前存在剪切内容，请粘贴后再进行操作</source>
        <translation>当前存在剪切内容，请粘贴后再进行操作</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushManagerQueries.cpp" line="+44"/>
        <source>柏油面</source>
        <translation>柏油面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>草地</source>
        <translation>草地</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>粗糙纸纹</source>
        <translation>粗糙纸纹</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>打磨</source>
        <translation>打磨</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>地毯</source>
        <translation>地毯</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>鹅卵石</source>
        <translation>鹅卵石</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>方块</source>
        <translation>方块</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>干燥路面</source>
        <translation>干燥路面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>干燥墨渍</source>
        <translation>干燥墨渍</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>干燥水彩</source>
        <translation>干燥水彩</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>灰调</source>
        <translation>灰调</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>浸透水彩</source>
        <translation>浸透水彩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>颗粒1</source>
        <translation>颗粒1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>拉丝</source>
        <translation>拉丝</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>棉纸</source>
        <translation>棉纸</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>墨渍</source>
        <translation>墨渍</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>墨渍2</source>
        <translation>墨渍2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>泥块</source>
        <translation>泥块</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>破败水泥</source>
        <translation>破败水泥</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>破裂橡胶</source>
        <translation>破裂橡胶</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>沙子</source>
        <translation>沙子</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>砂纸</source>
        <translation>砂纸</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面1</source>
        <translation>石面1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面2</source>
        <translation>石面2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>石面3</source>
        <translation>石面3</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面4</source>
        <translation>石面4</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>石面5</source>
        <translation>石面5</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>树皮</source>
        <translation>树皮</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>水彩纹理1</source>
        <translation>水彩纹理1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>水彩纹理2</source>
        <translation>水彩纹理2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>水彩纸</source>
        <translation>水彩纸</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>水纹</source>
        <translation>水纹</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>塑料</source>
        <translation>塑料</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>椭圆</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>橡胶籽</source>
        <translation>橡胶籽</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>星</source>
        <translation>星</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>宣纸1</source>
        <translation>宣纸1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>宣纸2</source>
        <translation>宣纸2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>宣纸3</source>
        <translation>宣纸3</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油画布1</source>
        <translation>油画布1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油画布2</source>
        <translation>油画布2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油画布3</source>
        <translation>油画布3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>油墨污渍1</source>
        <translation>油墨污渍1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油墨污渍2</source>
        <translation>油墨污渍2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油墨污渍3</source>
        <translation>油墨污渍3</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>油墨污渍4</source>
        <translation>油墨污渍4</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>圆</source>
        <translation>圆</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>云絮</source>
        <translation>云絮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>褶皱纸</source>
        <translation>褶皱纸</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>紊纹</source>
        <translation>紊纹</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>波浪1</source>
        <translation>波浪1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>波浪2</source>
        <translation>波浪2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>海洋</source>
        <translation>海洋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>三角</source>
        <translation>三角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>树木</source>
        <translation>树木</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushManagerShare.cpp" line="+115"/>
        <source>引擎解析画笔文件失败</source>
        <translation>引擎解析画笔文件失败</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="+12"/>
        <source>未解析到任何画笔数据</source>
        <translation>未解析到任何画笔数据</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>创建目标笔刷组失败</source>
        <translation>创建目标笔刷组失败</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushShareHelper.cpp" line="-301"/>
        <location line="+7"/>
        <location line="+112"/>
        <source>解析画笔数据失败</source>
        <translation>解析画笔数据失败</translation>
    </message>
    <message>
        <location line="-97"/>
        <location line="+114"/>
        <source>写入画笔图标失败</source>
        <translation>写入画笔图标失败</translation>
    </message>
    <message>
        <location line="-113"/>
        <location line="+116"/>
        <source>写入画笔形状纹理失败</source>
        <translation>写入画笔形状纹理失败</translation>
    </message>
    <message>
        <location line="-114"/>
        <location line="+117"/>
        <source>写入画笔纹理失败</source>
        <translation>写入画笔纹理失败</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>写入双重画笔形状纹理失败</source>
        <translation>写入双重画笔形状纹理失败</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>写入双重画笔纹理失败</source>
        <translation>写入双重画笔纹理失败</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>无法打开画笔文件</source>
        <translation>无法打开画笔文件</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>文件太大，打开文件失败！</source>
        <translation>文件太大，打开文件失败！</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>无效的画笔文件头</source>
        <translation>无效的画笔文件头</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>读取画笔文件头失败</source>
        <translation>读取画笔文件头失败</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>文件名与文件内容不匹配！</source>
        <translation>文件名与文件内容不匹配！</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>文件大小不匹配</source>
        <translation>文件大小不匹配</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的画笔版本</source>
        <translation>不支持的画笔版本</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushShareHelperAbr.cpp" line="-107"/>
        <source>无法读取笔刷文件，导入失败！</source>
        <translation>无法读取笔刷文件，导入失败！</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>笔刷文件太大，导入失败！</source>
        <translation>笔刷文件太大，导入失败！</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>笔刷数据无法读取</source>
        <translation>笔刷数据无法读取</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>笔尖图像无法读取</source>
        <translation>笔尖图像无法读取</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>创建画笔失败</source>
        <translation>创建画笔失败</translation>
    </message>
    <message>
        <location filename="../engine/manager/BrushWraperAssist.cpp" line="+134"/>
        <source>内置笔刷不能交换主笔刷和辅助笔刷</source>
        <translation>内置笔刷不能交换主笔刷和辅助笔刷</translation>
    </message>
    <message>
        <location filename="../engine/manager/DraftPackage.cpp" line="+19"/>
        <source>未找到指定文件，请检查文件路径</source>
        <translation>未找到指定文件，请检查文件路径</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>文件无法读取或内容不完整</source>
        <translation>文件无法读取或内容不完整</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>文件格式不正确或文件已损坏</source>
        <translation>文件格式不正确或文件已损坏</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>导入的草稿无法保存</source>
        <translation>导入的草稿无法保存</translation>
    </message>
    <message>
        <location filename="../engine/OrvEngineViews.cpp" line="-2"/>
        <source>笔刷系统尚未初始化，请稍后再试！</source>
        <translation>笔刷系统尚未初始化，请稍后再试！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>笔刷系统初始化失败，请重启Orvina再试！</source>
        <translation>笔刷系统初始化失败，请重启Orvina再试！</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/DraftOpenTexts.h" line="-8"/>
        <source>内存不足-1, 加载草稿失败!</source>
        <translation>内存不足-1, 加载草稿失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-2, 加载草稿失败!</source>
        <translation>内存不足-2, 加载草稿失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-3, 加载草稿失败!</source>
        <translation>内存不足-3, 加载草稿失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>草稿数据损坏, 加载草稿错误!</source>
        <translation>草稿数据损坏, 加载草稿错误!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图层数据损坏, 加载草稿错误!</source>
        <translation>图层数据损坏, 加载草稿错误!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>系统不支持当前草稿尺寸</source>
        <translation>系统不支持当前草稿尺寸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>由于当前草稿图层尺寸过大或数量过多，导致草稿加载失败！</source>
        <translation>由于当前草稿图层尺寸过大或数量过多，导致草稿加载失败！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>加载草稿时，部分图层数据损坏，已跳过！</source>
        <translation>加载草稿时，部分图层数据损坏，已跳过！</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../engine/psd/PsdHelper_read.cpp" line="-5"/>
        <location line="+182"/>
        <source>草稿文件写入失败</source>
        <translation>草稿文件写入失败</translation>
    </message>
    <message>
        <location line="+4"/>
        <location filename="../engine/paint/frames/OrvGLView_wiggly.cpp" line="+80"/>
        <source>此抖动画布缺少必要图层，暂时无法绘画。请使用【修复草稿】修复后再试。</source>
        <translation>此抖动画布缺少必要图层，暂时无法绘画。请使用【修复草稿】修复后再试。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>画布准备未完成, 加载草稿失败!</source>
        <translation>画布准备未完成, 加载草稿失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>画布创建失败, 加载草稿失败!</source>
        <translation>画布创建失败, 加载草稿失败!</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_autoSave.cpp" line="-1"/>
        <source>自动保存失败，请确保可用内存充足！</source>
        <translation>自动保存失败，请确保可用内存充足！</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_draftCopy.cpp" line="+15"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="+110"/>
        <source>复制草稿数据失败，请稍后重试！</source>
        <translation>复制草稿数据失败，请稍后重试！</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_openImage.cpp" line="+36"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="-111"/>
        <location line="+15"/>
        <location filename="../engine/paint/transform/OrvGLView_transformReplay.cpp" line="+211"/>
        <source>加载图片错误！</source>
        <translation>加载图片错误！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>保存图片错误！</source>
        <translation>保存图片错误！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-3, 加载图片失败!</source>
        <translation>内存不足-3, 加载图片失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内存不足-3, 加载GIF失败!</source>
        <translation>内存不足-3, 加载GIF失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GIF图片帧数超过当前系统限制, 无法创建动画画布!</source>
        <translation>GIF图片帧数超过当前系统限制, 无法创建动画画布!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>帧动画不可用, 加载GIF失败!</source>
        <translation>帧动画不可用, 加载GIF失败!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GIF图片已损坏, 加载GIF失败!</source>
        <translation>GIF图片已损坏, 加载GIF失败!</translation>
    </message>
    <message>
        <location filename="../engine/paint/draft/OrvGLView_save.cpp" line="-294"/>
        <source>封面图保存失败！</source>
        <translation>封面图保存失败！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>草稿保存失败：画布暂时无响应，请稍后重试！</source>
        <translation>草稿保存失败：画布暂时无响应，请稍后重试！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>草稿保存失败：无法备份草稿文件，请检查磁盘是否可用后重试！</source>
        <translation>草稿保存失败：无法备份草稿文件，请检查磁盘是否可用后重试！</translation>
    </message>
    <message>
        <location line="+322"/>
        <source>调整尺寸后的图层保存失败，请重试保存后再导出草稿。</source>
        <translation>调整尺寸后的图层保存失败，请重试保存后再导出草稿。</translation>
    </message>
    <message>
        <location filename="../engine/paint/filter/OrvGLView_filter.cpp" line="+100"/>
        <source>不能在图层组上进行当前操作</source>
        <translation>不能在图层组上进行当前操作</translation>
    </message>
    <message>
        <location line="+155"/>
        <location line="+12"/>
        <location line="+32"/>
        <source>由于内存不足，滤镜提交失败，请关闭其他程序再试！</source>
        <translation>由于内存不足，滤镜提交失败，请关闭其他程序再试！</translation>
    </message>
    <message>
        <location filename="../engine/paint/input/OrvGLView_EventGesture.cpp" line="+94"/>
        <source>当前画布不可旋转，请修改设置后再操作！</source>
        <translation>当前画布不可旋转，请修改设置后再操作！</translation>
    </message>
    <message>
        <location filename="../engine/paint/layers/OrvGLView_layerDelete.cpp" line="-199"/>
        <source>抖动画布不支持删除图层</source>
        <translation>抖动画布不支持删除图层</translation>
    </message>
    <message>
        <location filename="../engine/paint/layers/OrvGLView_layerMerge.cpp" line="+133"/>
        <source>请先取消剪切蒙版状态再合并!</source>
        <translation>请先取消剪切蒙版状态再合并!</translation>
    </message>
    <message>
        <location filename="../engine/paint/replay/ReplayManager_dispatch.cpp" line="+171"/>
        <source>播放过程中复制图层组失败（可能原因：内存或显存不足），继续播放会发生画面错误。</source>
        <translation>播放过程中复制图层组失败（可能原因：内存或显存不足），继续播放会发生画面错误。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>如果继续播放请点击“播放”按钮，后续播放会跳过错误不再提示！</source>
        <translation>如果继续播放请点击“播放”按钮，后续播放会跳过错误不再提示！</translation>
    </message>
    <message>
        <location filename="../engine/paint/replay/ReplayTexts.h" line="-26"/>
        <source>抱歉，由于当前草稿图层尺寸过大或数量过多，无法继续播放！</source>
        <translation>抱歉，由于当前草稿图层尺寸过大或数量过多，无法继续播放！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>草稿过程记录不完整，只播放了其中完整的部分。</source>
        <translation>草稿过程记录不完整，只播放了其中完整的部分。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>抱歉，由于当前草稿图层尺寸过大或数量过多，恢复草稿发生错误。请更换设备尝试当前操作！</source>
        <translation>抱歉，由于当前草稿图层尺寸过大或数量过多，恢复草稿发生错误。请更换设备尝试当前操作！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在修复草稿</source>
        <translation>正在修复草稿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在恢复草稿</source>
        <translation>正在恢复草稿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>修复完成！</source>
        <translation>修复完成！</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>草稿过程记录已损坏，修复只恢复了损坏之前的部分，未自动保存，原草稿文件保持不变。保存时将另存为新草稿。</source>
        <translation>草稿过程记录已损坏，修复只恢复了损坏之前的部分，未自动保存，原草稿文件保持不变。保存时将另存为新草稿。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>修复未完成，当前画面不会保存到原草稿上，只能另存为新草稿。</source>
        <translation>修复未完成，当前画面不会保存到原草稿上，只能另存为新草稿。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>修复草稿</source>
        <translation>修复草稿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>暂不修复</source>
        <translation>暂不修复</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>视频合成初始化失败, 请确保系统内存和显存充足后再试!</source>
        <translation>视频合成初始化失败, 请确保系统内存和显存充足后再试!</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>视频保存失败, 请检查存储空间和保存位置后再试!</source>
        <translation>视频保存失败, 请检查存储空间和保存位置后再试!</translation>
    </message>
    <message>
        <location filename="../engine/paint/resize/OrvGLView_resize.cpp" line="+223"/>
        <source>画布尺寸太小，请调整尺寸</source>
        <translation>画布尺寸太小，请调整尺寸</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>画布尺寸太大，请调整尺寸</source>
        <translation>画布尺寸太大，请调整尺寸</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>新画布范围未包含当前画布内容，请调整位置或尺寸</source>
        <translation>新画布范围未包含当前画布内容，请调整位置或尺寸</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+21"/>
        <source>内存不足, 修改画布尺寸失败!</source>
        <translation>内存不足, 修改画布尺寸失败!</translation>
    </message>
    <message>
        <location line="-14"/>
        <location filename="../engine/paint/view/OrvPaintView_toolModes.cpp" line="+862"/>
        <source>正在调整画布尺寸</source>
        <translation>正在调整画布尺寸</translation>
    </message>
    <message>
        <location line="+132"/>
        <location filename="../engine/paint/view/OrvPaintView_toolModes.cpp" line="-373"/>
        <source>正在处理画布任务</source>
        <translation>正在处理画布任务</translation>
    </message>
    <message>
        <location filename="../engine/paint/strokes/OrvGLView_strokeSubmit.cpp" line="-84"/>
        <location line="+9"/>
        <source>撤销数据写入失败, 操作已取消</source>
        <translation>撤销数据写入失败, 操作已取消</translation>
    </message>
    <message>
        <location filename="../engine/paint/thumbs/OrvGLView_pickColor.cpp" line="+127"/>
        <source>当前操作不支持右键取色</source>
        <translation>当前操作不支持右键取色</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>取色失败，请重试</source>
        <translation>取色失败，请重试</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>吸色工具初始化错误!</source>
        <translation>吸色工具初始化错误!</translation>
    </message>
    <message>
        <location filename="../engine/paint/transform/OrvGLView_deform.cpp" line="-14"/>
        <location filename="../engine/paint/transform/OrvGLView_deformSelection.cpp" line="+17"/>
        <location filename="../engine/paint/transform/OrvGLView_placePhoto.cpp" line="+88"/>
        <source>发生内存错误, 请确保内存充足再操作!</source>
        <translation>发生内存错误, 请确保内存充足再操作!</translation>
    </message>
    <message>
        <location filename="../engine/paint/transform/OrvGLView_selectionUndo.cpp" line="-135"/>
        <location filename="../engine/paint/undo/OrvGLView_undoPlace.cpp" line="+171"/>
        <source>撤销变换</source>
        <translation>撤销变换</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../engine/paint/undo/OrvGLView_undoPlace.cpp" line="+0"/>
        <source>恢复变换</source>
        <translation>恢复变换</translation>
    </message>
    <message>
        <location line="+169"/>
        <source>撤销取消选区</source>
        <translation>撤销取消选区</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复取消选区</source>
        <translation>恢复取消选区</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>撤销反选</source>
        <translation>撤销反选</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复反选</source>
        <translation>恢复反选</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>撤销从图层建立选区</source>
        <translation>撤销从图层建立选区</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复从图层建立选区</source>
        <translation>恢复从图层建立选区</translation>
    </message>
    <message>
        <location filename="../engine/paint/undo/anim/AnimUndoTrackHandlers.cpp" line="-81"/>
        <source>撤销设置动画时长</source>
        <translation>撤销设置动画时长</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>恢复设置动画时长</source>
        <translation>恢复设置动画时长</translation>
    </message>
    <message>
        <location filename="../engine/paint/undo/OrvGLView_undo.cpp" line="-1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="-1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="-1"/>
        <source>撤销失败</source>
        <translation>撤销失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../engine/paint/undo/OrvGLView_undoFilterDraw.cpp" line="+2"/>
        <location filename="../engine/paint/undo/OrvGLView_undoLiquefy.cpp" line="+1"/>
        <source>恢复失败</source>
        <translation>恢复失败</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/AudioImportTexts.h" line="+13"/>
        <source>正在导入音频</source>
        <translation>正在导入音频</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音频文件错误</source>
        <translation>音频文件错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>录音过短，请重试</source>
        <translation>录音过短，请重试</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>录音过长，请重试</source>
        <translation>录音过长，请重试</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音频文件没有声音</source>
        <translation>音频文件没有声音</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导入音频文件失败!</source>
        <translation>导入音频文件失败!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导入音频文件成功!</source>
        <translation>导入音频文件成功!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvGLView_init.cpp" line="-22"/>
        <source>您当前的显卡驱动不支持打开草稿，请升级显卡驱动后再试！</source>
        <translation>您当前的显卡驱动不支持打开草稿，请升级显卡驱动后再试！</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>当前OpenGL环境异常，请检查显卡驱动是否正常或尝试重启OrvinaPro！</source>
        <translation>当前OpenGL环境异常，请检查显卡驱动是否正常或尝试重启OrvinaPro！</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>您当前的可用内存不足，请尝试关闭其他程序再试！</source>
        <translation>您当前的可用内存不足，请尝试关闭其他程序再试！</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>您当前的显卡驱动版本过低, 可能会造成绘画卡慢或程序闪退, 请及时升级显卡驱动!</source>
        <translation>您当前的显卡驱动版本过低, 可能会造成绘画卡慢或程序闪退, 请及时升级显卡驱动!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvGLView_replay.cpp" line="+630"/>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-263"/>
        <source>正在加载草稿</source>
        <translation>正在加载草稿</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView.cpp" line="+171"/>
        <location filename="../engine/paint/view/OrvPaintView_layers.cpp" line="+289"/>
        <location line="+7"/>
        <source>当前状态不支持操作图层！</source>
        <translation>当前状态不支持操作图层！</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_audio.cpp" line="+31"/>
        <source>无法剪切</source>
        <translation>无法剪切</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_draft.cpp" line="-9"/>
        <source>正在创建草稿</source>
        <translation>正在创建草稿</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在从图片创建草稿</source>
        <translation>正在从图片创建草稿</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在从PSD创建草稿</source>
        <translation>正在从PSD创建草稿</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在从GIF创建草稿</source>
        <translation>正在从GIF创建草稿</translation>
    </message>
    <message>
        <location line="+187"/>
        <location line="+53"/>
        <source>正在另存草稿!</source>
        <translation>正在另存草稿!</translation>
    </message>
    <message>
        <location line="+90"/>
        <source>当前状态不可以关闭草稿</source>
        <translation>当前状态不可以关闭草稿</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>正在关闭草稿</source>
        <translation>正在关闭草稿</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_export.cpp" line="-234"/>
        <source>导出已取消</source>
        <translation>导出已取消</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+183"/>
        <source>正在导出Orvina草稿</source>
        <translation>正在导出Orvina草稿</translation>
    </message>
    <message>
        <location line="-178"/>
        <source>正在导出GIF</source>
        <translation>正在导出GIF</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在导出序列帧</source>
        <translation>正在导出序列帧</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在导出视频</source>
        <translation>正在导出视频</translation>
    </message>
    <message>
        <location line="+92"/>
        <location filename="../engine/psd/PsdHelper_write.cpp" line="-9"/>
        <source>未加载草稿</source>
        <translation>未加载草稿</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>正在导出PSD</source>
        <translation>正在导出PSD</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>正在导出PDF</source>
        <translation>正在导出PDF</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>导出数据写入目标文件失败!</source>
        <translation>导出数据写入目标文件失败!</translation>
    </message>
    <message>
        <location line="+193"/>
        <source>当前状态不支持反转画布！</source>
        <translation>当前状态不支持反转画布！</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_importImage.cpp" line="-16"/>
        <source>请先结束当前选区操作再导入图片!</source>
        <translation>请先结束当前选区操作再导入图片!</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>请先结束当前变形操作再导入图片!</source>
        <translation>请先结束当前变形操作再导入图片!</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_replay.cpp" line="+2"/>
        <source>需要播放完毕才能生成新草稿</source>
        <translation>需要播放完毕才能生成新草稿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>保存中...</source>
        <translation>保存中...</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_toolModes.cpp" line="-448"/>
        <source>请在选区状态下进行当前操作</source>
        <translation>请在选区状态下进行当前操作</translation>
    </message>
    <message>
        <location line="+659"/>
        <source>选中多个图层时不能变换到新图层</source>
        <translation>选中多个图层时不能变换到新图层</translation>
    </message>
    <message>
        <location filename="../engine/paint/view/OrvPaintView_tools.cpp" line="+118"/>
        <location line="+33"/>
        <source>上一次撤销或重做未完成，请稍后再试！</source>
        <translation>上一次撤销或重做未完成，请稍后再试！</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>上一次液化撤销或重做未完成，请稍后再试！</source>
        <translation>上一次液化撤销或重做未完成，请稍后再试！</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>上一次滤镜撤销或重做未完成，请稍后再试！</source>
        <translation>上一次滤镜撤销或重做未完成，请稍后再试！</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>图层组不支持文字工具，请选择图层</source>
        <translation>图层组不支持文字工具，请选择图层</translation>
    </message>
    <message>
        <location filename="../engine/psbrush/AbrLoad.cpp" line="+54"/>
        <source>导入笔刷失败（可用内存不足），请尝试关闭其他程序或重启Orvina后再试！</source>
        <translation>导入笔刷失败（可用内存不足），请尝试关闭其他程序或重启Orvina后再试！</translation>
    </message>
    <message>
        <location filename="../engine/psd/ImageDataSection_read.cpp" line="+48"/>
        <source>不支持的压缩方式</source>
        <translation>不支持的压缩方式</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+33"/>
        <source>PSD合成图数据不完整</source>
        <translation>PSD合成图数据不完整</translation>
    </message>
    <message>
        <location line="-29"/>
        <location line="+9"/>
        <location line="+34"/>
        <location line="+25"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+286"/>
        <location line="+19"/>
        <location line="+46"/>
        <source>PSD行压缩数据不完整或越界</source>
        <translation>PSD行压缩数据不完整或越界</translation>
    </message>
    <message>
        <location line="-48"/>
        <location line="+65"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-488"/>
        <source>解析PSD过程出现异常，请稍后再试！</source>
        <translation>解析PSD过程出现异常，请稍后再试！</translation>
    </message>
    <message>
        <location line="+18"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="+562"/>
        <location filename="../engine/psd/LayerMaskSection_write.cpp" line="+32"/>
        <source>PSD色彩转换失败</source>
        <translation>PSD色彩转换失败</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>封面图获取失败！</source>
        <translation>封面图获取失败！</translation>
    </message>
    <message>
        <location line="+14"/>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-404"/>
        <location line="+32"/>
        <location filename="../engine/psd/LayerMaskSection_store.cpp" line="+167"/>
        <location line="+6"/>
        <source>写入图层数据错误</source>
        <translation>写入图层数据错误</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>写入封面数据错误</source>
        <translation>写入封面数据错误</translation>
    </message>
    <message>
        <location filename="../engine/psd/LayerMaskSection_read.cpp" line="-86"/>
        <source>图层数据读取错误，1</source>
        <translation>图层数据读取错误，1</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>图层组结构解析错误</source>
        <translation>图层组结构解析错误</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>未找到有用图层</source>
        <translation>未找到有用图层</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>超过了设备最大可用图层数</source>
        <translation>超过了设备最大可用图层数</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>psd内容占用存储超过设备显存上限</source>
        <translation>psd内容占用存储超过设备显存上限</translation>
    </message>
    <message>
        <location line="+138"/>
        <source>PSD图层通道索引异常</source>
        <translation>PSD图层通道索引异常</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>psd图层内容解析错误, 建议联系Orvina官方解决</source>
        <translation>psd图层内容解析错误, 建议联系Orvina官方解决</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>PSD图层尺寸过大</source>
        <translation>PSD图层尺寸过大</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+9"/>
        <location line="+24"/>
        <source>PSD图层数据不完整</source>
        <translation>PSD图层数据不完整</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>PSD图层颜色通道数据不完整</source>
        <translation>PSD图层颜色通道数据不完整</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>透明度</source>
        <translation>透明度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>蒙版</source>
        <translation>蒙版</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>青色</source>
        <translation>青色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>洋红</source>
        <translation>洋红</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>黄色</source>
        <translation>黄色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>黑色</source>
        <translation>黑色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>红色</source>
        <translation>红色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>绿色</source>
        <translation>绿色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>蓝色</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <location filename="../engine/psd/LayerMaskSection_write.cpp" line="-2"/>
        <source>读取PSD图层数据失败</source>
        <translation>读取PSD图层数据失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>读取PSD蒙版数据失败</source>
        <translation>读取PSD蒙版数据失败</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>写入目标文件失败！</source>
        <translation>写入目标文件失败！</translation>
    </message>
    <message>
        <location filename="../engine/psd/PsdFileLayout.cpp" line="+54"/>
        <source>无效的PSD格式文件</source>
        <translation>无效的PSD格式文件</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的版本</source>
        <translation>不支持的版本</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+49"/>
        <source>不支持的颜色模式</source>
        <translation>不支持的颜色模式</translation>
    </message>
    <message>
        <location line="-45"/>
        <source>无效的通道数</source>
        <translation>无效的通道数</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>不支持的画布宽度</source>
        <translation>不支持的画布宽度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的画布高度</source>
        <translation>不支持的画布高度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>不支持的通道深度</source>
        <translation>不支持的通道深度</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Resource Block 签名错误！</source>
        <translation>Resource Block 签名错误！</translation>
    </message>
    <message>
        <location filename="../engine/psd/PsdHelper_read.cpp" line="-172"/>
        <source>PSD文件太大，读取失败！</source>
        <translation>PSD文件太大，读取失败！</translation>
    </message>
    <message>
        <location filename="../qml/draw/Draw.qml" line="-1104"/>
        <source>无法识别拖入的图片地址</source>
        <translation>无法识别拖入的图片地址</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网络图片下载失败</source>
        <translation>网络图片下载失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网络图片下载超时</source>
        <translation>网络图片下载超时</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图片过大，无法导入</source>
        <translation>图片过大，无法导入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图片格式无效或无法解码</source>
        <translation>图片格式无效或无法解码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>图片导入失败</source>
        <translation>图片导入失败</translation>
    </message>
</context>
<context>
    <name>PageBrushes</name>
    <message>
        <location filename="../qml/product/PageBrushes.qml" line="+76"/>
        <source>The file held no brush.</source>
        <translation>文件里没有画笔。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The brushes could not be saved on this computer.</source>
        <translation>无法在这台电脑上保存这些画笔。</translation>
    </message>
</context>
<context>
    <name>PageTemplates</name>
    <message>
        <location filename="../qml/product/PageTemplates.qml" line="+78"/>
        <source>The template could not be saved on this computer.</source>
        <translation>无法在这台电脑上保存模板。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The package held no draft.</source>
        <translation>此包中没有草稿。</translation>
    </message>
</context>
<context>
    <name>PageUploads</name>
    <message>
        <location filename="../qml/product/PageUploads.qml" line="+30"/>
        <source>a brush package made of your brushes</source>
        <translation>用您的笔刷制作的笔刷组</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pictures from your computer</source>
        <translation>电脑中的图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>a template made of your drafts</source>
        <translation>用您的草稿制作的模板</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>a video from your computer</source>
        <translation>电脑中的视频</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Upload for this page?</source>
        <translation>为此页面上传？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The market page at %1 asks to upload %2. Nothing is sent until you choose what goes.</source>
        <translation>位于 %1 的市场页面请求上传%2。在您选择要发送的内容之前，不会发送任何东西。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose…</source>
        <translation>选择…</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Brushes for the page</source>
        <translation>为页面选择笔刷</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drafts for the page</source>
        <translation>为页面选择草稿</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drafts</source>
        <translation>草稿</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>This page takes at most %1. Nothing was sent.</source>
        <translation>此页面最多接受 %1，未发送任何内容。</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>There is nothing of this kind to upload yet.</source>
        <translation>还没有此类可上传的内容。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Pictures for the page</source>
        <translation>为页面选择图片</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Video for the page</source>
        <translation>为页面选择视频</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Videos (*.mp4 *.mov *.webm *.mkv)</source>
        <translation>视频 (*.mp4 *.mov *.webm *.mkv)</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Uploading for the page…</source>
        <translation>正在为页面上传…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>PaintVideoWindow</name>
    <message>
        <location filename="../qml/window/PaintVideoWindow.qml" line="+53"/>
        <source>Time-lapse – %1</source>
        <translation>延时回放 – %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+142"/>
        <source>Time-lapse</source>
        <translation>延时回放</translation>
    </message>
    <message>
        <location line="-122"/>
        <source>This draft cannot be found. It may have been deleted or moved.</source>
        <translation>找不到此草稿，它可能已被删除或移动。</translation>
    </message>
    <message>
        <location line="+123"/>
        <source>time-lapse</source>
        <translation>延时回放</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+78"/>
        <source>The export was cancelled.</source>
        <translation>导出已取消。</translation>
    </message>
    <message>
        <location line="-35"/>
        <source>The time-lapse of this draft cannot be played.</source>
        <translation>无法播放此草稿的延时回放。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The export failed.</source>
        <translation>导出失败。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The cut process could not be saved as a new draft.</source>
        <translation>无法将剪切后的过程另存为新草稿。</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Back to drafts</source>
        <translation>返回草稿箱</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Follow the painter&apos;s view</source>
        <translation>跟随画师的视角</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cut here</source>
        <translation>从这里剪切</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cut the process after the point shown</source>
        <translation>剪掉当前画面之后的过程</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cut the end…</source>
        <translation>剪掉结尾…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Save the cut as a new draft</source>
        <translation>将剪切结果另存为新草稿</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Export as MP4 video</source>
        <translation>导出为 MP4 视频</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Pause (Space)</source>
        <translation>暂停 (Space)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play (Space)</source>
        <translation>播放 (Space)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Play from the start (Home)</source>
        <translation>从头播放 (Home)</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Skip to the end (End)</source>
        <translation>跳到结尾 (End)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1×</source>
        <translation>%1×</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Replay speed</source>
        <translation>回放速度</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Exporting the video… %1%</source>
        <translation>正在导出视频… %1%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preparing the video…</source>
        <translation>正在准备视频…</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+88"/>
        <location line="+47"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-65"/>
        <location line="+17"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Cut the last steps of the painting process (at least ten steps stay):</source>
        <translation>剪掉绘画过程的最后几步（至少保留十步）：</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Export the time-lapse</source>
        <translation>导出延时回放</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>MP4 video (*.mp4)</source>
        <translation>MP4 视频 (*.mp4)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>High definition (1920 px)</source>
        <translation>高清 (1920 像素)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Length</source>
        <translation>时长</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Longer, every step</source>
        <translation>较长，包含每一步</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Medium</source>
        <translation>中等</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Shorter</source>
        <translation>较短</translation>
    </message>
</context>
<context>
    <name>PhoneBindWindow</name>
    <message>
        <location filename="../qml/window/PhoneBindWindow.qml" line="+32"/>
        <location line="+112"/>
        <source>Bind phone number</source>
        <translation>绑定手机号</translation>
    </message>
    <message>
        <location line="-97"/>
        <source>This number is already bound to your account.</source>
        <translation>此号码已绑定到您的账号。</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>A verification code was sent.</source>
        <translation>验证码已发送。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Complete the security check, then ask for the code again.</source>
        <translation>请完成安全验证，然后重新获取验证码。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The code could not be sent. Try again.</source>
        <translation>验证码发送失败，请重试。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The number could not be bound.</source>
        <translation>无法绑定此号码。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Your account is now bound to the new number.</source>
        <translation>您的账号已绑定新号码。</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Sign in first to bind a phone number to your account.</source>
        <translation>请先登录，再为账号绑定手机号。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Bound now: +%1 %2</source>
        <translation>当前绑定：+%1 %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No phone number is bound to your account yet.</source>
        <translation>您的账号还没有绑定手机号。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Code sent to the bound number</source>
        <translation>发送到已绑定号码的验证码</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>New phone number</source>
        <translation>新手机号</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Code sent to the new number</source>
        <translation>发送到新号码的验证码</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Please wait…</source>
        <translation>请稍候…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Bind</source>
        <translation>绑定</translation>
    </message>
</context>
<context>
    <name>PressureTestArea</name>
    <message>
        <location filename="../qml/settings/PressureTestArea.qml" line="+28"/>
        <source>Pen</source>
        <translation>数位笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pen eraser</source>
        <translation>笔尾橡皮擦</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Touch</source>
        <translation>触摸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mouse</source>
        <translation>鼠标</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Draw here to try the pressure</source>
        <translation>在这里画画，试试压感</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>%1 %2%</source>
        <translation>%1 %2%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pressure %1%</source>
        <translation>压感 %1%</translation>
    </message>
</context>
<context>
    <name>ProductBrowsePage</name>
    <message>
        <location filename="../qml/product/ProductBrowsePage.qml" line="+70"/>
        <source>Results for &quot;%1&quot;</source>
        <translation>“%1”的搜索结果</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Discover</source>
        <translation>发现</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Search brushes, templates and materials</source>
        <translation>搜索笔刷、模板和素材</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Show more</source>
        <translation>显示更多</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Nothing matches &quot;%1&quot;.</source>
        <translation>没有与“%1”匹配的内容。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nothing to show yet.</source>
        <translation>暂无内容。</translation>
    </message>
</context>
<context>
    <name>ProductDetailPage</name>
    <message>
        <location filename="../qml/product/ProductDetailPage.qml" line="+27"/>
        <source>No product chosen — pick one under Discover.</source>
        <translation>未选择商品——请在“发现”中挑选一个。</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Product %1</source>
        <translation>商品 %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>By %1</source>
        <translation>作者：%1</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Open the product page</source>
        <translation>打开商品页面</translation>
    </message>
</context>
<context>
    <name>ProductDetailWindow</name>
    <message>
        <location filename="../qml/window/ProductDetailWindow.qml" line="+39"/>
        <source>Market</source>
        <translation>市场</translation>
    </message>
</context>
<context>
    <name>ProductNavBar</name>
    <message>
        <location filename="../qml/product/ProductNavBar.qml" line="+17"/>
        <source>Discover</source>
        <translation>发现</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>My uploads</source>
        <translation>我的上传</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Usage guide</source>
        <translation>使用指南</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>ProductUploadPage</name>
    <message>
        <location filename="../qml/product/ProductUploadPage.qml" line="+65"/>
        <location line="+211"/>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <location line="-211"/>
        <source>cover %1</source>
        <translation>封面 %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brushes</source>
        <translation>笔刷</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+75"/>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <location line="-74"/>
        <source>Picture</source>
        <translation>图片</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Brushes for the package</source>
        <translation>笔刷组中的笔刷</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Drafts for the template</source>
        <translation>模板中的草稿</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drafts</source>
        <translation>草稿</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Upload to the market</source>
        <translation>上传到市场</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Put the cover pictures and a video of your product, a package of your brushes or a template made of your drafts into the market&apos;s store. To publish a work, open it and choose Publish in the drawing screen.</source>
        <translation>将商品的封面图片和视频、您的笔刷组或用草稿制作的模板上传到市场的存储中。要发布作品，请打开它并在绘画界面中选择“发布”。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Pictures and video</source>
        <translation>图片和视频</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brush package</source>
        <translation>笔刷组</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Cover pictures…</source>
        <translation>封面图片…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No pictures chosen</source>
        <translation>未选择图片</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Video…</source>
        <translation>视频…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No video chosen</source>
        <translation>未选择视频</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Brushes…</source>
        <translation>笔刷…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No brushes chosen</source>
        <translation>未选择笔刷</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Drafts…</source>
        <translation>草稿…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No drafts chosen</source>
        <translation>未选择草稿</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Cover pictures</source>
        <translation>封面图片</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Videos (*.mp4 *.mov *.webm *.mkv)</source>
        <translation>视频 (*.mp4 *.mov *.webm *.mkv)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The brush library has no brushes yet.</source>
        <translation>笔刷库中还没有笔刷。</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n brush(es) chosen</source>
        <translation>
            <numerusform>已选 %n 个笔刷</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>There are no drafts on the home yet.</source>
        <translation>草稿箱中还没有草稿。</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n draft(s) chosen</source>
        <translation>
            <numerusform>已选 %n 个草稿</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProductWebPage</name>
    <message>
        <location filename="../qml/product/ProductWebPage.qml" line="+23"/>
        <source>The web view is not available in this installation.</source>
        <translation>此安装版本中网页视图不可用。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>This page has no web address to open.</source>
        <translation>此页面没有可打开的网址。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>ProductWebView</name>
    <message>
        <location filename="../qml/product/ProductWebView.qml" line="+60"/>
        <source>The page could not be loaded. Check the network connection and try again.</source>
        <translation>无法加载页面，请检查网络连接后重试。</translation>
    </message>
</context>
<context>
    <name>ProfileWindow</name>
    <message>
        <location filename="../qml/account/ProfileWindow.qml" line="+27"/>
        <source>Profile</source>
        <translation>个人资料</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>This picture cannot be used. Choose a PNG or JPEG picture.</source>
        <translation>无法使用此图片，请选择 PNG 或 JPEG 图片。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Your nickname cannot be empty.</source>
        <translation>昵称不能为空。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Saving…</source>
        <translation>正在保存…</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Your profile was saved.</source>
        <translation>个人资料已保存。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Your changes were sent for review.</source>
        <translation>您的修改已提交审核。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Your profile could not be saved.</source>
        <translation>无法保存个人资料。</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>The picture could not be uploaded.</source>
        <translation>图片上传失败。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Choose a picture</source>
        <translation>选择图片</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>You are signed out.</source>
        <translation>您已退出登录。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Change picture…</source>
        <translation>更换头像…</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Nickname</source>
        <translation>昵称</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>About me</source>
        <translation>个人简介</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Gender</source>
        <translation>性别</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Not given</source>
        <translation>未填写</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Location</source>
        <translation>所在地</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Phone: %1</source>
        <translation>手机：%1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No phone number bound</source>
        <translation>未绑定手机号</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bind phone…</source>
        <translation>绑定手机…</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Sign out</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>PublishLookup</name>
    <message>
        <location filename="../qml/product/PublishLookup.qml" line="+106"/>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Show more</source>
        <translation>显示更多</translation>
    </message>
</context>
<context>
    <name>PublishPanel</name>
    <message>
        <location filename="../qml/product/PublishPanel.qml" line="+45"/>
        <source>The video of the animation could not be made.</source>
        <translation>无法生成动画视频。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Open a draft to publish it.</source>
        <translation>请打开一个草稿后再发布。</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Publishing failed.</source>
        <translation>发布失败。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Publish this work</source>
        <translation>发布此作品</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Let others replay how it was painted</source>
        <translation>允许他人回放绘画过程</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Attach a video of the animation</source>
        <translation>附上动画视频</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Factions</source>
        <translation>圈子</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ideas</source>
        <translation>灵感</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Albums</source>
        <translation>画集</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Offered</source>
        <translation>默认</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Find a faction by name</source>
        <translation>按名称查找圈子</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No factions here.</source>
        <translation>这里没有圈子。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Find an idea by name</source>
        <translation>按名称查找灵感</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No ideas found.</source>
        <translation>没有找到灵感。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>You have no albums yet.</source>
        <translation>您还没有画集。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Factions: %1</source>
        <translation>圈子：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ideas: %1</source>
        <translation>灵感：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Albums: %1</source>
        <translation>画集：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tick factions, ideas or albums to publish the work into them.</source>
        <translation>勾选圈子、灵感或画集，将作品发布到其中。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Recommend as</source>
        <translation>推荐为</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>No recommendation</source>
        <translation>不推荐</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Making the video of the animation…</source>
        <translation>正在生成动画视频…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Publishing…</source>
        <translation>正在发布…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Your work is published.</source>
        <translation>作品已发布。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Publish</source>
        <translation>发布</translation>
    </message>
</context>
<context>
    <name>ReferencePanel</name>
    <message>
        <location filename="../qml/draw/panels/ReferencePanel.qml" line="+87"/>
        <source>Add reference images</source>
        <translation>添加参考图</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.webp *.gif)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.bmp *.webp *.gif)</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Images</source>
        <translation>图片</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Add pictures to paint from with the import button.</source>
        <translation>用导入按钮添加绘画时参考的图片。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Add images</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove all images</source>
        <translation>移除所有图片</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show in grey</source>
        <translation>灰度显示</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Fit to the panel</source>
        <translation>适应面板</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Undo the turning</source>
        <translation>撤销旋转</translation>
    </message>
</context>
<context>
    <name>RestoreDraftsDialog</name>
    <message>
        <location filename="../qml/home/RestoreDraftsDialog.qml" line="+18"/>
        <source>Restore drafts</source>
        <translation>恢复草稿</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>These folders were found. Tick the drafts to put back on the home:</source>
        <translation>找到了以下文件夹。勾选要放回草稿箱的草稿：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No draft folders were found in this folder.</source>
        <translation>此文件夹中没有找到草稿文件夹。</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
</context>
<context>
    <name>ServerCall</name>
    <message>
        <location filename="../qml/product/ServerCall.qml" line="+55"/>
        <source>The server&apos;s answer could not be read. Try again later.</source>
        <translation>无法读取服务器的回复，请稍后再试。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The server refused the request (status %1).</source>
        <translation>服务器拒绝了请求（状态 %1）。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The server answered with an error (HTTP %1). Try again later.</source>
        <translation>服务器返回错误（HTTP %1），请稍后再试。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Could not reach the server. Check the network connection and try again.</source>
        <translation>无法连接服务器，请检查网络连接后重试。</translation>
    </message>
</context>
<context>
    <name>SetAsideEdits</name>
    <message>
        <location filename="../qml/home/cloud/SetAsideEdits.qml" line="+33"/>
        <source>These cloud changes could not be made. Your drafts here are unchanged; send them again or give them up.</source>
        <translation>以下云端修改未能完成。您在此处的草稿没有变化；可以重新发送，或放弃这些修改。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>%1 — waits for the change above</source>
        <translation>%1——等待上面的修改完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 — the server said: %2</source>
        <translation>%1——服务器回复：%2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send this change to the cloud again</source>
        <translation>将此修改重新发送到云端</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Discard</source>
        <translation>放弃</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Give this change up and undo it here</source>
        <translation>放弃此修改并在此处撤销</translation>
    </message>
</context>
<context>
    <name>SettingsDrawingPage</name>
    <message>
        <location filename="../qml/settings/SettingsDrawingPage.qml" line="+113"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>While drawing</source>
        <translation>绘画时</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>While hovering</source>
        <translation>悬停时</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drawing and hovering</source>
        <translation>绘画和悬停时</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Eraser, then back</source>
        <translation>切换到橡皮擦，松开后切回</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last tool, then back</source>
        <translation>切换到上一个工具，松开后切回</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eyedropper</source>
        <translation>吸管</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flip the canvas</source>
        <translation>翻转画布</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nothing</source>
        <translation>无操作</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Drawing</source>
        <translation>绘画</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Changes take effect at once and are kept for the next start.</source>
        <translation>修改立即生效，并在下次启动时保留。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cursors</source>
        <translation>光标</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brush cursor</source>
        <translation>笔刷光标</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eraser cursor</source>
        <translation>橡皮擦光标</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brush outline</source>
        <translation>笔刷轮廓</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Circle</source>
        <translation>圆圈</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation>轮廓</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tip shape in colour</source>
        <translation>彩色笔尖形状</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The brush&apos;s own cursor</source>
        <translation>笔刷自带光标</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Show the system pointer over the canvas</source>
        <translation>在画布上显示系统指针</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pen</source>
        <translation>数位笔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pressure changes the stroke</source>
        <translation>压感改变笔触</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lower pen button</source>
        <translation>笔的下侧按键</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upper pen button</source>
        <translation>笔的上侧按键</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The pen&apos;s eraser end erases</source>
        <translation>用笔尾橡皮擦擦除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draw with one finger on a touch screen</source>
        <translation>在触摸屏上用单指绘画</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Colour picking</source>
        <translation>取色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A picked colour sets the brush to full opacity</source>
        <translation>取色后笔刷设为完全不透明</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add picked colours to the recent colours</source>
        <translation>将取到的颜色加入最近使用的颜色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A long press picks a colour</source>
        <translation>长按取色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pick from the current layer only</source>
        <translation>仅从当前图层取色</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The canvas can be rotated</source>
        <translation>允许旋转画布</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smooth the pixels when zoomed in</source>
        <translation>放大时平滑像素</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show the pixel grid when zoomed in</source>
        <translation>放大时显示像素网格</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snap the stroke&apos;s angle</source>
        <translation>笔触角度吸附</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snap strokes to lines</source>
        <translation>笔触吸附为直线</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light table opacity</source>
        <translation>透光台不透明度</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Stroke to shape</source>
        <translation>笔触转形状</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Holding the pen still turns a stroke into a shape</source>
        <translation>画完停笔不动，笔触会变成形状</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hold for (ms)</source>
        <translation>停留时间（毫秒）</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The shape keeps the stroke&apos;s pressure</source>
        <translation>形状保留笔触的压感</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drafts whose undo history is kept</source>
        <translation>保留撤销记录的草稿数</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Undo reaches back past the last opening of a draft</source>
        <translation>撤销可追溯到草稿上次打开之前</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep a restore point, so that leaving without saving goes back to the last save</source>
        <translation>保留还原点，不保存就离开时回到上次保存的状态</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Animation</source>
        <translation>动画</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Onion skin</source>
        <translation>洋葱皮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frames before</source>
        <translation>前帧数量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tint before</source>
        <translation>前帧色调</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frames after</source>
        <translation>后帧数量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tint after</source>
        <translation>后帧色调</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nearest frame&apos;s opacity (%)</source>
        <translation>最近帧的不透明度 (%)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fade per frame (%)</source>
        <translation>每帧递减 (%)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The onion skin wraps round the ends</source>
        <translation>洋葱皮首尾循环</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frames a new frame lasts</source>
        <translation>新帧持续的帧数</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Playback</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+12"/>
        <source>Loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Once</source>
        <translation>一次</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Ping-pong</source>
        <translation>往返</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Positions one insert opens</source>
        <translation>每次插入的空位数</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GIF preview plays</source>
        <translation>GIF 预览播放</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Twice</source>
        <translation>两次</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3 times</source>
        <translation>3 次</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open a GIF as an animation</source>
        <translation>将 GIF 作为动画打开</translation>
    </message>
</context>
<context>
    <name>SettingsHelper</name>
    <message>
        <location filename="../src/helper/DataFolderTransfer.cpp" line="-100"/>
        <source>草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。</source>
        <translation>草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。</translation>
    </message>
</context>
<context>
    <name>SettingsShortcutsPage</name>
    <message>
        <location filename="../qml/settings/SettingsShortcutsPage.qml" line="+54"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Press the new key for “%1”. Escape leaves it as it was.</source>
        <translation>请按下“%1”的新按键。按 Esc 保持原样。</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>“%1” now has the key “%2”.</source>
        <translation>“%1”的按键现在是“%2”。</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Keyboard shortcuts</source>
        <translation>键盘快捷键</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Click a key and press the new one. The keys work on the canvas at once and are kept for the next start.</source>
        <translation>点击一个按键，再按下新的按键。新按键在画布上立即生效，并保留到下次启动。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Sets of keys</source>
        <translation>快捷键方案</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Name of this set</source>
        <translation>方案名称</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Save set</source>
        <translation>保存方案</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” now holds these keys.</source>
        <translation>“%1”已更新为这些按键。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The keys are kept as “%1”.</source>
        <translation>这些按键已保存为“%1”。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Reset to defaults</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The keys are back to their defaults.</source>
        <translation>按键已恢复为默认。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Use</source>
        <translation>使用</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The keys of “%1” are in use.</source>
        <translation>正在使用“%1”的按键。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” was deleted.</source>
        <translation>“%1”已删除。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Actions</source>
        <translation>操作</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Press a key…</source>
        <translation>请按键…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” has no key now.</source>
        <translation>“%1”现在没有按键。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Brush keys</source>
        <translation>笔刷按键</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A brush row&apos;s menu in the brush panel gives the brush a key: “Set shortcut…”.</source>
        <translation>在笔刷面板中笔刷行的菜单里选择“设置快捷键…”，即可为笔刷设置按键。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The brush “%1” has no key now.</source>
        <translation>笔刷“%1”现在没有按键。</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <location filename="../qml/settings/SettingsWindow.qml" line="+30"/>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <location line="+133"/>
        <source>Restart now</source>
        <translation>立即重启</translation>
    </message>
    <message>
        <location line="+54"/>
        <location line="+71"/>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
    <message>
        <location line="-66"/>
        <source>Pen and tablet</source>
        <translation>数位笔与数位板</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Drawing</source>
        <translation>绘画</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+308"/>
        <source>Data folder</source>
        <translation>数据文件夹</translation>
    </message>
    <message>
        <location line="-302"/>
        <source>Help (%1 new)</source>
        <translation>帮助（%1 条新消息）</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Replay a work</source>
        <translation>回放作品</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Dark theme</source>
        <translation>深色主题</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>The dark theme keeps the area around the canvas neutral and calm, so colours are easier to judge.</source>
        <translation>深色主题让画布周围保持中性、柔和，更容易判断颜色。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Background picture</source>
        <translation>背景图片</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Choose picture…</source>
        <translation>选择图片…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Shown behind your drafts on the home screen. PNG or JPEG; a large picture is made smaller.</source>
        <translation>显示在草稿箱中草稿的后面。支持 PNG 或 JPEG；大图会被缩小。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Interface scale</source>
        <translation>界面缩放</translation>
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
        <translation>新的缩放比例将在 Orvina 下次启动时生效。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Choose a background picture</source>
        <translation>选择背景图片</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pictures (*.png *.jpg *.jpeg)</source>
        <translation>图片 (*.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Pressure curve</source>
        <translation>压感曲线</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Left to right: how hard you press. Bottom to top: how strong the stroke gets. Press to add a point, drag to shape, double-click a point to remove it.</source>
        <translation>从左到右：按压的力度。从下到上：笔触的强度。点击添加控制点，拖动调整形状，双击控制点将其删除。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Straight line</source>
        <translation>直线</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tablet</source>
        <translation>数位板</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tablet interface</source>
        <translation>数位板接口</translation>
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
        <translation>新的选择将在 Orvina 下次启动时生效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This system offers one tablet interface; the choice is kept for the systems that offer both.</source>
        <translation>此系统只提供一种数位板接口；这个选择会保留给同时提供两种接口的系统。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Try the other interface when the pen lags or has no pressure.</source>
        <translation>笔迹延迟或没有压感时，试试另一种接口。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Orvina can start again now to use it.</source>
        <translation>Orvina 现在可以重启以使用它。</translation>
    </message>
</context>
<context>
    <name>ShortcutTexts</name>
    <message>
        <location filename="../qml/js/ShortcutTexts.js" line="+9"/>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste a picture</source>
        <translation>粘贴图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide or show the panels</source>
        <translation>隐藏或显示面板</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fit the canvas to the window</source>
        <translation>画布适应窗口</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brush</source>
        <translation>笔刷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eraser</source>
        <translation>橡皮擦</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smudge</source>
        <translation>涂抹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Liquefy</source>
        <translation>液化</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection</source>
        <translation>选区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Transform</source>
        <translation>变换</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gradient</source>
        <translation>渐变</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shapes</source>
        <translation>形状</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Perspective guides</source>
        <translation>透视辅助线</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colour picker</source>
        <translation>吸管</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hand</source>
        <translation>抓手</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotate view</source>
        <translation>旋转视图</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lasso fill</source>
        <translation>套索填充</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>“%1” is already the key of “%2”. Clear it there first.</source>
        <translation>“%1”已是“%2”的按键，请先在那里清除。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” already selects the brush “%2”. Remove that brush key first.</source>
        <translation>“%1”已用于选择笔刷“%2”，请先移除该笔刷按键。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This key cannot be a shortcut: space, Escape and Return keep their own work.</source>
        <translation>此键不能作为快捷键：空格、Esc 和回车键各有其用途。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Give the set a name of up to 40 characters.</source>
        <translation>请为方案取一个不超过 40 个字符的名称。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There are too many already: remove one first.</source>
        <translation>数量已满，请先移除一个。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The shortcuts could not be saved.</source>
        <translation>快捷键无法保存。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” could not be read. It was set aside and its defaults are in use.</source>
        <translation>无法读取“%1”。该文件已另存备份，现使用其默认设置。</translation>
    </message>
</context>
<context>
    <name>StartCalls</name>
    <message>
        <location filename="../qml/home/StartCalls.qml" line="+127"/>
        <source>Orvina&apos;s logs were sent.</source>
        <translation>Orvina 的日志已发送。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Orvina&apos;s logs were not sent: %1</source>
        <translation>Orvina 的日志未发送：%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The update logs were sent.</source>
        <translation>升级日志已发送。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The update logs were not sent: %1</source>
        <translation>升级日志未发送：%1</translation>
    </message>
</context>
<context>
    <name>StartNotice</name>
    <message>
        <location filename="../qml/home/StartNotice.qml" line="+90"/>
        <source>Learn more</source>
        <translation>了解更多</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>TestWindow</name>
    <message>
        <location filename="../qml/window/TestWindow.qml" line="+22"/>
        <source>Test tools</source>
        <translation>测试工具</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Orvina will crash at once, as on a fault in its code. A crash report is written.</source>
        <translation>Orvina 将立即崩溃，就像代码出错一样。会写入一份崩溃报告。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina will stop with a fatal error message. A crash report is written.</source>
        <translation>Orvina 将以致命错误消息停止。会写入一份崩溃报告。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina&apos;s main thread will stop answering for good; the hang watchdog should notice it.</source>
        <translation>Orvina 的主线程将永久停止响应；卡死监测应能发现它。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A background thread will stay busy until Orvina ends.</source>
        <translation>一个后台线程将一直忙碌，直到 Orvina 退出。</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Failures</source>
        <translation>故障</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Crash</source>
        <translation>崩溃</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fatal error</source>
        <translation>致命错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Freeze the main thread</source>
        <translation>冻结主线程</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Busy background thread</source>
        <translation>忙碌的后台线程</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Go on</source>
        <translation>继续</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Hang watchdog</source>
        <translation>卡死监测</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Block the main thread for 10 s every 5 s</source>
        <translation>每 5 秒阻塞主线程 10 秒</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Write a report when Orvina hangs</source>
        <translation>Orvina 卡死时写入报告</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Restart the watchdog</source>
        <translation>重启卡死监测</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Drawing</source>
        <translation>绘画</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Show the drawing tips bar</source>
        <translation>显示绘画提示栏</translation>
    </message>
</context>
<context>
    <name>TimelineOnionPopup</name>
    <message>
        <location filename="../qml/draw/panels/TimelineOnionPopup.qml" line="+82"/>
        <source>Frames before</source>
        <translation>前帧数量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tint before</source>
        <translation>前帧色调</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Frames after</source>
        <translation>后帧数量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tint after</source>
        <translation>后帧色调</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Nearest opacity %</source>
        <translation>最近帧不透明度 %</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Fade per frame %</source>
        <translation>每帧递减 %</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Wrap around the ends of the timeline</source>
        <translation>在时间轴首尾循环</translation>
    </message>
</context>
<context>
    <name>TimelinePanel</name>
    <message>
        <location filename="../qml/draw/panels/TimelinePanel.qml" line="+243"/>
        <source>Some clips lie past the new end: they are kept, but not played or exported.</source>
        <translation>部分片段超出了新的结尾：它们会保留，但不会播放或导出。</translation>
    </message>
    <message>
        <location line="+156"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>FPS</source>
        <translation>帧率</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Length (s)</source>
        <translation>时长（秒）</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Once</source>
        <translation>一次</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ping-pong</source>
        <translation>往返</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Play only the range</source>
        <translation>仅播放范围内</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Onion skin</source>
        <translation>洋葱皮</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Onion skin options</source>
        <translation>洋葱皮选项</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Volume %1%</source>
        <translation>音量 %1%</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Split the sound at the head</source>
        <translation>在播放头处分割声音</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Add a frame</source>
        <translation>添加帧</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Span</source>
        <translation>时长</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Frames a new frame lasts</source>
        <translation>新帧持续的帧数</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicate the frame</source>
        <translation>复制帧</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cut the frame</source>
        <translation>剪切帧</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Copy the frame</source>
        <translation>拷贝帧</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Paste at the active position</source>
        <translation>粘贴到当前位置</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete the frame</source>
        <translation>删除帧</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Insert empty positions at the head</source>
        <translation>在播放头处插入空位</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Positions one insert opens</source>
        <translation>每次插入的空位数</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Remove the position at the head</source>
        <translation>删除播放头处的位置</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Add a track</source>
        <translation>添加轨道</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+893"/>
        <source>Import a sound</source>
        <translation>导入声音</translation>
    </message>
    <message>
        <location line="-885"/>
        <source>Stop recording</source>
        <translation>停止录音</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Record a sound</source>
        <translation>录制声音</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Saving the recording…</source>
        <translation>正在保存录音…</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Frame %1</source>
        <translation>第 %1 帧</translation>
    </message>
    <message>
        <location line="+94"/>
        <source>Play range starts here</source>
        <translation>播放范围从这里开始</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Play range ends here</source>
        <translation>播放范围到这里结束</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Play the whole timeline</source>
        <translation>播放整个时间轴</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>Show or hide the track</source>
        <translation>显示或隐藏轨道</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Opacity %1%</source>
        <translation>不透明度 %1%</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Track actions</source>
        <translation>轨道操作</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Track “%1”</source>
        <translation>轨道“%1”</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+507"/>
        <source>Duplicate</source>
        <translation>复制</translation>
    </message>
    <message>
        <location line="-502"/>
        <location line="+507"/>
        <source>Copy</source>
        <translation>拷贝</translation>
    </message>
    <message>
        <location line="-502"/>
        <location line="+507"/>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <location line="-502"/>
        <source>Paste here</source>
        <translation>粘贴到这里</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Move up</source>
        <translation>上移</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Move down</source>
        <translation>下移</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Insert 1 empty position</source>
        <translation>插入 1 个空位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Insert %1 empty positions</source>
        <translation>插入 %1 个空位</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Remove the frame position</source>
        <translation>删除此帧位置</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete track</source>
        <translation>删除轨道</translation>
    </message>
    <message>
        <location line="+472"/>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Split the sound here</source>
        <translation>在此处分割声音</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</source>
        <translation>声音 (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)</translation>
    </message>
</context>
<context>
    <name>UpdateDownload</name>
    <message>
        <location filename="../qml/update/UpdateDownload.qml" line="+42"/>
        <source>The update&apos;s download address is not valid.</source>
        <translation>更新的下载地址无效。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>There is no folder to download the update into. Check that the data folder can be written.</source>
        <translation>没有可下载更新的文件夹，请检查数据文件夹是否可写。</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>The download failed: %1</source>
        <translation>下载失败：%1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>HTTP status %1</source>
        <translation>HTTP 状态 %1</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The downloaded installer is not signed by Orvina&apos;s publisher, so it was not started.</source>
        <translation>下载的安装程序没有 Orvina 发行方的签名，因此未启动。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The update helper is missing from Orvina&apos;s folder. Please reinstall Orvina.</source>
        <translation>Orvina 文件夹中缺少升级助手，请重新安装 Orvina。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The update could not be started (%1).</source>
        <translation>无法启动更新（%1）。</translation>
    </message>
</context>
<context>
    <name>UpdateWindow</name>
    <message>
        <location filename="../qml/window/UpdateWindow.qml" line="+24"/>
        <source>Update Orvina</source>
        <translation>更新 Orvina</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Downloading… %1 MB of %2 MB (%3%)</source>
        <translation>正在下载… %1 MB / %2 MB（%3%）</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Downloading… %1 MB</source>
        <translation>正在下载… %1 MB</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Orvina %1 is available</source>
        <translation>Orvina %1 已发布</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>You have version %1.</source>
        <translation>您当前的版本是 %1。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>What&apos;s new</source>
        <translation>更新内容</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Checking the installer…</source>
        <translation>正在检查安装程序…</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The download was stopped. It goes on from where it stopped when you start it again.</source>
        <translation>下载已停止。再次开始时将从停止处继续。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Orvina closes now so that the update can be installed.</source>
        <translation>Orvina 将立即关闭以安装更新。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>This update is required to go on using Orvina. Install it now, or quit Orvina.</source>
        <translation>必须安装此更新才能继续使用 Orvina。请立即安装，或退出 Orvina。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Skip this version</source>
        <translation>跳过此版本</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quit Orvina</source>
        <translation>退出 Orvina</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume download</source>
        <translation>继续下载</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update now</source>
        <translation>立即更新</translation>
    </message>
</context>
<context>
    <name>UserController</name>
    <message>
        <location filename="../src/controller/UserController.cpp" line="+26"/>
        <source>头像文件不存在，请重新选择</source>
        <translation>头像文件不存在，请重新选择</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>头像上传初始化失败</source>
        <translation>头像上传初始化失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>头像上传失败，请检查网络连接</source>
        <translation>头像上传失败，请检查网络连接</translation>
    </message>
</context>
<context>
    <name>WeChatLoginWindow</name>
    <message>
        <location filename="../qml/window/WeChatLoginWindow.qml" line="+30"/>
        <source>Sign in with WeChat</source>
        <translation>微信登录</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>This sign-in was not started here. Scan the new code.</source>
        <translation>此次登录不是在这里发起的，请扫描新的二维码。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Signing in…</source>
        <translation>正在登录…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>WeChat sign-in is not available: no web site is set up.</source>
        <translation>微信登录不可用：未配置网站。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>WeChat sign-in cannot be shown: the web view is not available.</source>
        <translation>无法显示微信登录：网页视图不可用。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The server&apos;s answer had no account in it. Try again later.</source>
        <translation>服务器的回复中没有账号信息，请稍后再试。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Signing in with WeChat did not work. Try again.</source>
        <translation>微信登录未成功，请重试。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Scan the code with WeChat on your phone and agree there to sign in.</source>
        <translation>请用手机微信扫描二维码，并在手机上确认登录。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>New code</source>
        <translation>刷新二维码</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>WebPage</name>
    <message>
        <location filename="../qml/web/WebPage.qml" line="+51"/>
        <source>error %1</source>
        <translation>错误 %1</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>The page could not be loaded</source>
        <translation>无法加载页面</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Check the network connection and try again. (%1)</source>
        <translation>请检查网络连接后重试。（%1）</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>WebWindow</name>
    <message>
        <location filename="../qml/window/WebWindow.qml" line="+23"/>
        <source>Web page</source>
        <translation>网页</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>This address cannot be opened here.</source>
        <translation>此地址无法在这里打开。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Reload</source>
        <translation>刷新</translation>
    </message>
</context>
<context>
    <name>WorkReplaySection</name>
    <message>
        <location filename="../qml/settings/WorkReplaySection.qml" line="+40"/>
        <source>Type the number of a published work.</source>
        <translation>请输入已发布作品的编号。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The server&apos;s answer names no usable work.</source>
        <translation>服务器的回复中没有可用的作品。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The work&apos;s archive has no address to download from.</source>
        <translation>该作品的压缩包没有可下载的地址。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The replay could not be opened.</source>
        <translation>无法打开回放。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Work %1 is playing in the time-lapse window.</source>
        <translation>作品 %1 正在延时回放窗口中播放。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The work could not be unpacked: %1</source>
        <translation>无法解压该作品：%1</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Replay a work</source>
        <translation>回放作品</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Plays how a published work was painted. Its draft is downloaded into the data folder once and kept there.</source>
        <translation>回放已发布作品的绘制过程。其草稿只下载一次到数据文件夹并保留在那里。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Work number</source>
        <translation>作品编号</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Replay</source>
        <translation>回放</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Unpacking work %1…</source>
        <translation>正在解压作品 %1…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Downloading work %1…</source>
        <translation>正在下载作品 %1…</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../qml/main.qml" line="+46"/>
        <source>Logs</source>
        <translation>日志</translation>
    </message>
    <message>
        <location filename="../src/main/StartupProgram.cpp" line="-195"/>
        <source>Startup failed</source>
        <translation>启动失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cannot initialize orvwebview.dll: %1</source>
        <translation>无法初始化 orvwebview.dll：%1</translation>
    </message>
</context>
</TS>
