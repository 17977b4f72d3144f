<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TFormMain</name>
    <message>
        <source>停止</source>
        <translation>Cannot convert</translation>
    </message>
    <message>
        <source>请选择 JAR 或 CLASS 文件：</source>
        <translation>JAR, CLASS file or folder:</translation>
    </message>
    <message>
        <source>请选择 PAS 文件的输出路径：</source>
        <translation>Output folder for the PAS files:</translation>
    </message>
    <message>
        <source>开始转换</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>停止转换</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>选择 JAR 或 CLASS 文件</source>
        <translation>Choose a JAR or CLASS file</translation>
    </message>
    <message>
        <source>选择输出路径：</source>
        <translation>Choose the output folder:</translation>
    </message>
    <message>
        <source>支持的文件(*.jar;*.zip;*.aar;*.apk;*.dex;*.class)</source>
        <translation>Supported files (*.jar;*.zip;*.aar;*.apk;*.dex;*.class)</translation>
    </message>
    <message>
        <source>Jar 与 Zip 文件</source>
        <translation>Jar and zip files</translation>
    </message>
    <message>
        <source>Android 库文件</source>
        <translation>Android libraries</translation>
    </message>
    <message>
        <source>Android 应用与 DEX 文件</source>
        <translation>Android apps and DEX files</translation>
    </message>
    <message>
        <source>已编译的 class 文件</source>
        <translation>Compiled class files</translation>
    </message>
    <message>
        <source>所有文件(*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>转换正在进行。要停止转换并关闭窗口吗？</source>
        <translation>A conversion is under way. Stop it and close the window?</translation>
    </message>
    <message>
        <source>输出路径不存在。要创建它吗？</source>
        <translation>The output folder does not exist. Create it?</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>获取没有权限(权限值为 0 )信息的接口</source>
        <translation>Declare classes without access flags (0)</translation>
    </message>
    <message>
        <source>获取没有权限(权限值为 0 )信息的方法和属性</source>
        <translation>Declare methods and fields without access flags (0)</translation>
    </message>
    <message>
        <source>自动添加 {$IFDEF ANDROID}</source>
        <translation>Add {$IFDEF ANDROID}</translation>
    </message>
    <message>
        <source>JAVA 接口翻译成 JI 开头</source>
        <translation>Java interfaces as JI...</translation>
    </message>
    <message>
        <source>自动添加 RegisterTypes</source>
        <translation>Add RegisterTypes</translation>
    </message>
    <message>
        <source>自动合并输出为一个 pas 文件</source>
        <translation>Merge into one pas file</translation>
    </message>
    <message>
        <source>自动添加 Type Signatures</source>
        <translation>Add type signatures</translation>
    </message>
    <message>
        <source>使用 SuperClass (不保证正确性)</source>
        <translation>Use SuperClass (may be wrong)</translation>
    </message>
    <message>
        <source>声明只被引用的外部类型</source>
        <translation>Declare types only referred to</translation>
    </message>
    <message>
        <source>GUID 由类名生成（每次转换相同）</source>
        <translation>GUIDs from class names (stable)</translation>
    </message>
</context>
<context>
    <name>StartupNotes</name>
    <message>
        <source>Brastok Pas：把 Java 的 class 文件转换成 Delphi Android JNI 单元。</source>
        <translation>Brastok Pas: turns Java class files into Delphi Android JNI units.</translation>
    </message>
    <message>
        <source>我用 AnalyzerAttributePool 读取所有的属性。字段的函数的还有属性本身的。代码统一了。</source>
        <translation>All attributes (of fields, of methods and of the class itself) are read by one piece of code, AnalyzerAttributePool.</translation>
    </message>
    <message>
        <source>个别会输出失败，目前无解。</source>
        <translation>A few classes may fail to convert; there is no cure for that yet.</translation>
    </message>
    <message>
        <source>桥接无法调用的成员（名称带 $ 的、二维及以上数组的、静态的 init）不声明，原处留一行注释说明原因。</source>
        <translation>Members the bridge cannot call (names with $, arrays of two or more dimensions, a static init) are left out, with a comment in their place that says why.</translation>
    </message>
    <message>
        <source>个别参数的名称是无法获取到，如果您有该 JAVA 文件的 源代码，才能正确的知道参数名。</source>
        <translation>Some parameter names cannot be read from a class file; only the Java source has them.</translation>
    </message>
    <message>
        <source>选中【JAVA 接口翻译成 JI 开头】时，接口的名称开头是 JI 不是 J，以区分 JAVA对象 和 JAVA接口；参数、返回值和属性的类型里也用 JI。</source>
        <translation>With [Java interfaces as JI...] ticked, interfaces are named JI... instead of J... to tell them from classes; parameter, result and property types name them JI... too.</translation>
    </message>
    <message>
        <source>设置保存在 brastokpas.ini 里：程序目录可写时在程序旁边，否则在您自己的设置文件夹里（见最后一行）。</source>
        <translation>The settings are kept in brastokpas.ini: beside this program where its folder can be written, else in your own settings folder (the last line names it).</translation>
    </message>
    <message>
        <source>Brastok Pas 不会运行或加载它读取的 Java 代码。</source>
        <translation>Brastok Pas never runs or loads the Java code it reads.</translation>
    </message>
    <message>
        <source>累死我了，CLASS 文件的格式太深奥了。</source>
        <translation>The class file format is a deep one; it was hard work.</translation>
    </message>
    <message>
        <source>uses 列表是完整的：RTL 已有的类取自它的单元（随附的 Delphi 11 清单，或 ini 的 Rtl），其余的类由【声明只被引用的外部类型】在单元里声明。</source>
        <translation>The uses clause is complete: classes of the RTL come from its units (the shipped Delphi 11 inventory, or the ini file's Rtl); [Declare types only referred to] declares the others in the unit.</translation>
    </message>
    <message>
        <source>在 ini 文件的 [UsesChangeList] 里头，左边是JAVA 的包的名称 . 分割，右边是 PAS 文件的名称，也是 . 分割。</source>
        <translation>In the ini file's [UsesChangeList], the left side is a Java package name, split by dots; the right side is a PAS unit name, also split by dots.</translation>
    </message>
    <message>
        <source>JAVA 包名称可以右边不完整，PAS 文件的名称必须完整。</source>
        <translation>The Java package name may leave out its right end; the unit name must be complete.</translation>
    </message>
    <message>
        <source>JAVA 包名称左边相同的，长的排前头，否则无效。</source>
        <translation>Of package names that start alike, the longer must come first, or it has no effect.</translation>
    </message>
    <message>
        <source>名称中的 $ 一律替换成 _。</source>
        <translation>A $ in a name always becomes _.</translation>
    </message>
    <message>
        <source>如果发现 USES 循环引用，只能把多个 PAS 合并在一起，其实 EMB 官方也是这样做的。</source>
        <translation>Units that use each other in a circle can only be merged into one PAS file, which is also what Delphi's own units do.</translation>
    </message>
    <message>
        <source>虽然生成很多接口文件，但一般我们只用其中几个而已，不需要都去修改的，用哪个改哪个。</source>
        <translation>Many units are written, but usually only a few are used; mend only those you use.</translation>
    </message>
    <message>
        <source>当然如果您不嫌输出太多垃圾内容，可以选中【自动合并输出为一个 pas 文件】。</source>
        <translation>If a large output does not bother you, tick [Merge into one pas file].</translation>
    </message>
    <message>
        <source>有些接口没有权限信息，不选择下面的【获取没有权限(权限值为 0 )信息的接口】复选框会无法转出内容。</source>
        <translation>Some classes carry no access flags; without [Declare classes without access flags (0)] below they give no output.</translation>
    </message>
    <message>
        <source>设置文件：%1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>设置文件：%1（首次保存前从 %2 读取）</source>
        <translation>Settings file: %1 (read from %2 until it is first saved)</translation>
    </message>
</context>
</TS>
