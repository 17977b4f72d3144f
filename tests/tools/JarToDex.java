// JarToDex: writes a DEX file that declares what the class files of a jar or a folder declare, so that
// the tests can read the same classes once as class files and once as DEX.
//
// It keeps the declarations only: per class its access flags, name, super class and interfaces; per
// field its flags, name and type; per method its flags, name and descriptor. A method that has code in
// the class file gets a body that returns zero (or nothing), since the tests read declarations, not
// code. Parameter names go where Android's tools put them: the names of the class file's local
// variable table into the DEX debug information of the method, and a MethodParameters attribute into
// the system annotation dalvik.annotation.MethodParameters. A deprecated method gets the annotation
// java.lang.Deprecated, which is how DEX keeps the Deprecated attribute.
//
// Usage: java -cp <tool classes>:dexlib2.jar:guava.jar:asm.jar:asm-tree.jar JarToDex
//            [--api N] [--max-methods N] [--no-debug] [--reordered-jar JAR]
//            <input.jar|input-folder> <output.dex|output-folder>
// --reordered-jar also writes the class files again, into JAR, with their fields and methods in the
// order the DEX file holds them (DEX sorts them), so that a test can compare what is read from both
// forms line for line.
// Exit status 0 on success, 1 when a file cannot be read or written, 2 for a wrong command line.

import static org.objectweb.asm.Opcodes.ACC_ABSTRACT;
import static org.objectweb.asm.Opcodes.ACC_DEPRECATED;
import static org.objectweb.asm.Opcodes.ACC_NATIVE;
import static org.objectweb.asm.Opcodes.ACC_STATIC;

import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;
import org.jf.dexlib2.AccessFlags;
import org.jf.dexlib2.AnnotationVisibility;
import org.jf.dexlib2.Opcode;
import org.jf.dexlib2.Opcodes;
import org.jf.dexlib2.dexbacked.DexBackedDexFile;
import org.jf.dexlib2.iface.ClassDef;
import org.jf.dexlib2.iface.Field;
import org.jf.dexlib2.iface.Method;
import org.jf.dexlib2.iface.Annotation;
import org.jf.dexlib2.iface.instruction.Instruction;
import org.jf.dexlib2.iface.value.EncodedValue;
import org.jf.dexlib2.immutable.ImmutableAnnotation;
import org.jf.dexlib2.immutable.ImmutableAnnotationElement;
import org.jf.dexlib2.immutable.ImmutableClassDef;
import org.jf.dexlib2.immutable.ImmutableField;
import org.jf.dexlib2.immutable.ImmutableMethod;
import org.jf.dexlib2.immutable.ImmutableMethodImplementation;
import org.jf.dexlib2.immutable.ImmutableMethodParameter;
import org.jf.dexlib2.immutable.instruction.ImmutableInstruction10x;
import org.jf.dexlib2.immutable.instruction.ImmutableInstruction11n;
import org.jf.dexlib2.immutable.instruction.ImmutableInstruction11x;
import org.jf.dexlib2.immutable.instruction.ImmutableInstruction21s;
import org.jf.dexlib2.immutable.value.ImmutableArrayEncodedValue;
import org.jf.dexlib2.immutable.value.ImmutableIntEncodedValue;
import org.jf.dexlib2.immutable.value.ImmutableNullEncodedValue;
import org.jf.dexlib2.immutable.value.ImmutableStringEncodedValue;
import org.jf.dexlib2.writer.io.MemoryDataStore;
import org.jf.dexlib2.writer.pool.DexPool;
import org.objectweb.asm.ClassReader;
import org.objectweb.asm.ClassWriter;
import org.objectweb.asm.Type;
import org.objectweb.asm.tree.ClassNode;
import org.objectweb.asm.tree.FieldNode;
import org.objectweb.asm.tree.LocalVariableNode;
import org.objectweb.asm.tree.MethodNode;
import org.objectweb.asm.tree.ParameterNode;

public final class JarToDex {
  private static final String USAGE =
      "usage: JarToDex [--api N] [--max-methods N] [--no-debug] [--reordered-jar JAR] <input.jar|input-folder>"
          + " <output.dex|output-folder>\n"
          + "  --api N          Android API level of the output (default 28); it decides the DEX version:\n"
          + "                   035 below 24, 037 for 24-25, 038 for 26-27, 039 from 28 on\n"
          + "  --max-methods N  write classes.dex, classes2.dex, ... into the output folder, each with at\n"
          + "                   most N method definitions (a class is never split)\n"
          + "  --no-debug       leave out parameter names and MethodParameters annotations\n"
          + "  --reordered-jar JAR  also write the class files into JAR, members in the DEX file's order";

  // ASM keeps attributes it decodes as flags above the 16 bits of a class file's access word
  // (ACC_DEPRECATED, ACC_RECORD); DEX gives bits from 0x10000 on meanings of its own.
  private static final int CLASS_FILE_FLAGS = 0xFFFF;
  private static final String METHOD_PARAMETERS = "Ldalvik/annotation/MethodParameters;";
  private static final String DEPRECATED = "Ljava/lang/Deprecated;";

  /** A command line that cannot be followed; the message says why. */
  static final class UsageException extends Exception {
    private static final long serialVersionUID = 1L;

    UsageException(String message) {
      super(message);
    }
  }

  record Options(int api, int maxMethods, boolean debug, Path reorderedJar, Path input, Path output) {
    boolean split() {
      return maxMethods > 0;
    }
  }

  public static void main(String[] args) {
    try {
      run(parseOptions(args));
    } catch (UsageException e) {
      System.err.println("JarToDex: " + e.getMessage());
      System.err.println(USAGE);
      System.exit(2);
    } catch (IOException | RuntimeException e) {
      System.err.println("JarToDex: " + (e.getMessage() != null ? e.getMessage() : e.toString()));
      System.exit(1);
    }
  }

  /** What went wrong with a file, without the path that java.nio repeats in its messages. */
  static String reason(IOException e) {
    if (e instanceof NoSuchFileException) return "no such file or folder";
    if (e instanceof AccessDeniedException) return "permission denied";
    if (e instanceof FileAlreadyExistsException) return "a file of that name is in the way";
    if (e instanceof FileSystemException f && f.getReason() != null) return f.getReason();
    return e.getMessage() != null ? e.getMessage() : e.toString();
  }

  static Options parseOptions(String[] args) throws UsageException {
    int api = 28;
    int maxMethods = 0;
    boolean debug = true;
    Path reorderedJar = null;
    List<String> paths = new ArrayList<>();
    for (int i = 0; i < args.length; ++i) {
      switch (args[i]) {
        case "--api" -> api = positiveNumber(args, ++i, "--api");
        case "--max-methods" -> maxMethods = positiveNumber(args, ++i, "--max-methods");
        case "--no-debug" -> debug = false;
        case "--reordered-jar" -> {
          if (++i >= args.length) throw new UsageException("--reordered-jar needs a file name");
          reorderedJar = Path.of(args[i]);
        }
        default -> {
          if (args[i].startsWith("--")) throw new UsageException("unknown option " + args[i]);
          paths.add(args[i]);
        }
      }
    }
    if (paths.size() != 2) {
      throw new UsageException("expected an input and an output, got " + paths.size() + " paths");
    }
    return new Options(api, maxMethods, debug, reorderedJar, Path.of(paths.get(0)), Path.of(paths.get(1)));
  }

  private static int positiveNumber(String[] args, int index, String option) throws UsageException {
    if (index >= args.length) throw new UsageException(option + " needs a number");
    try {
      int value = Integer.parseInt(args[index]);
      if (value > 0) return value;
    } catch (NumberFormatException e) {
      // reported below
    }
    throw new UsageException(option + " needs a positive number, not " + args[index]);
  }

  static void run(Options options) throws IOException {
    List<ImmutableClassDef> classes = new ArrayList<>();
    List<ClassNode> nodes = new ArrayList<>();
    Map<String, String> fileOfType = new HashMap<>();
    for (Map.Entry<String, byte[]> file : readClassFiles(options.input()).entrySet()) {
      ClassNode node = parse(file.getKey(), file.getValue());
      nodes.add(node);
      ImmutableClassDef c = toClassDef(node, options.debug());
      String earlier = fileOfType.put(c.getType(), file.getKey());
      if (earlier != null) {
        throw new IOException("the class " + c.getType() + " is in both " + earlier + " and "
                              + file.getKey());
      }
      classes.add(c);
    }
    if (classes.isEmpty()) throw new IOException(options.input() + " holds no class file");
    Opcodes opcodes = Opcodes.forApi(options.api());
    List<byte[]> written = new ArrayList<>();
    if (!options.split()) {
      written.add(writeDex(classes, opcodes, options.output()));
      if (options.reorderedJar() != null) writeReorderedJar(nodes, written, opcodes, options.reorderedJar());
      return;
    }
    try {
      Files.createDirectories(options.output());
      removeEarlierDexFiles(options.output());
    } catch (IOException e) {
      throw new IOException("cannot make the output folder " + options.output() + ": " + reason(e), e);
    }
    List<List<ImmutableClassDef>> parts = splitByMethodCount(classes, options.maxMethods());
    for (int i = 0; i < parts.size(); ++i) {
      String name = i == 0 ? "classes.dex" : "classes" + (i + 1) + ".dex";
      written.add(writeDex(parts.get(i), opcodes, options.output().resolve(name)));
    }
    if (options.reorderedJar() != null) writeReorderedJar(nodes, written, opcodes, options.reorderedJar());
  }

  /**
   * Writes the class files into a jar again, each class's fields and methods in the order of the DEX
   * files just written: static then instance fields, direct then virtual methods, each list sorted as
   * DEX sorts it. Everything else of the class files stays as it was.
   */
  static void writeReorderedJar(List<ClassNode> nodes, List<byte[]> dexFiles, Opcodes opcodes, Path jar)
      throws IOException {
    Map<String, ClassDef> definitions = new HashMap<>();
    for (byte[] dex : dexFiles) {
      for (ClassDef c : new DexBackedDexFile(opcodes, dex).getClasses()) definitions.put(c.getType(), c);
    }
    try (ZipOutputStream out = new ZipOutputStream(Files.newOutputStream(jar))) {
      for (ClassNode node : nodes) {
        ClassDef c = definitions.get("L" + node.name + ";");
        if (c == null) throw new IOException("the DEX files lack the class " + node.name);
        List<String> fieldOrder = new ArrayList<>();
        for (Field f : c.getStaticFields()) fieldOrder.add(f.getName() + ":" + f.getType());
        for (Field f : c.getInstanceFields()) fieldOrder.add(f.getName() + ":" + f.getType());
        List<String> methodOrder = new ArrayList<>();
        for (Method m : c.getDirectMethods()) methodOrder.add(m.getName() + descriptorOf(m));
        for (Method m : c.getVirtualMethods()) methodOrder.add(m.getName() + descriptorOf(m));
        node.fields.sort(Comparator.comparingInt((FieldNode f) -> fieldOrder.indexOf(f.name + ":" + f.desc)));
        node.methods.sort(Comparator.comparingInt((MethodNode m) -> methodOrder.indexOf(m.name + m.desc)));
        ClassWriter writer = new ClassWriter(0);
        node.accept(writer);
        ZipEntry entry = new ZipEntry(node.name + ".class");
        entry.setTime(946684800000L);  // fixed, so that the jar is the same bytes on every build
        out.putNextEntry(entry);
        out.write(writer.toByteArray());
        out.closeEntry();
      }
    } catch (IOException e) {
      throw new IOException("cannot write " + jar + ": " + reason(e), e);
    }
  }

  private static String descriptorOf(Method m) {
    StringBuilder descriptor = new StringBuilder("(");
    for (CharSequence type : m.getParameterTypes()) descriptor.append(type);
    return descriptor.append(')').append(m.getReturnType()).toString();
  }

  // ---- Reading the input -------------------------------------------------------------------------

  /**
   * The class files of a jar or of a folder (recursively), in path order. The keys name each file
   * for messages: its path in a folder, or "jar!/entry".
   */
  static TreeMap<String, byte[]> readClassFiles(Path input) throws IOException {
    if (Files.isDirectory(input)) return readFolder(input);
    if (Files.isRegularFile(input)) return readJar(input);
    throw new IOException("cannot read " + input + ": no such file or folder");
  }

  private static TreeMap<String, byte[]> readFolder(Path folder) throws IOException {
    TreeMap<String, byte[]> files = new TreeMap<>();
    try (Stream<Path> walk = Files.walk(folder)) {
      for (Path path : (Iterable<Path>) walk::iterator) {
        if (Files.isRegularFile(path) && isClassFileName(path.toString())) {
          files.put(path.toString(), Files.readAllBytes(path));
        }
      }
    } catch (IOException | UncheckedIOException e) {
      IOException cause = e instanceof UncheckedIOException u ? u.getCause() : (IOException) e;
      throw new IOException("cannot read the folder " + folder + ": " + reason(cause), cause);
    }
    return files;
  }

  private static TreeMap<String, byte[]> readJar(Path jar) throws IOException {
    TreeMap<String, byte[]> files = new TreeMap<>();
    try (ZipFile zip = new ZipFile(jar.toFile())) {
      for (Enumeration<? extends ZipEntry> entries = zip.entries(); entries.hasMoreElements(); ) {
        ZipEntry entry = entries.nextElement();
        if (entry.isDirectory() || !isClassFileName(entry.getName())) continue;
        try (InputStream in = zip.getInputStream(entry)) {
          files.put(jar + "!/" + entry.getName(), in.readAllBytes());
        }
      }
    } catch (IOException e) {
      throw new IOException("cannot read " + jar + ": " + reason(e), e);
    }
    return files;
  }

  private static boolean isClassFileName(String name) {
    return name.endsWith(".class");
  }

  private static ClassNode parse(String file, byte[] bytes) {
    try {
      ClassNode node = new ClassNode();
      // Frames are not needed; the code stays, since the local variable tables sit inside it.
      new ClassReader(bytes).accept(node, ClassReader.SKIP_FRAMES);
      return node;
    } catch (RuntimeException e) {
      String why = e.getMessage() != null ? e.getMessage() : e.toString();
      throw new IllegalArgumentException(
          "cannot read the class file " + file + " (damaged or of an unknown version): " + why, e);
    }
  }

  // ---- Declarations ------------------------------------------------------------------------------

  static ImmutableClassDef toClassDef(ClassNode node, boolean debug) {
    String type = "L" + node.name + ";";
    List<ImmutableField> fields = new ArrayList<>(node.fields.size());
    for (FieldNode field : node.fields) {
      fields.add(new ImmutableField(type, field.name, field.desc, field.access & CLASS_FILE_FLAGS, null,
                                    Set.of(), Set.of()));
    }
    List<ImmutableMethod> methods = new ArrayList<>(node.methods.size());
    for (MethodNode method : node.methods) methods.add(toMethod(type, method, debug));
    List<String> interfaces = new ArrayList<>(node.interfaces.size());
    for (String name : node.interfaces) interfaces.add("L" + name + ";");
    // ASM gives no super class for java/lang/Object and module-info, as the class file does.
    String superClass = node.superName == null ? null : "L" + node.superName + ";";
    return new ImmutableClassDef(type, node.access & CLASS_FILE_FLAGS, superClass, interfaces, null,
                                 Set.of(), fields, methods);
  }

  static ImmutableMethod toMethod(String classType, MethodNode method, boolean debug) {
    Type[] parameterTypes = Type.getArgumentTypes(method.desc);
    Type returnType = Type.getReturnType(method.desc);
    boolean isStatic = (method.access & ACC_STATIC) != 0;
    List<String> names = debug ? localVariableNames(method, parameterTypes, isStatic)
                               : Collections.nCopies(parameterTypes.length, null);
    List<ImmutableMethodParameter> parameters = new ArrayList<>(parameterTypes.length);
    for (int i = 0; i < parameterTypes.length; ++i) {
      parameters.add(new ImmutableMethodParameter(parameterTypes[i].getDescriptor(), Set.of(), names.get(i)));
    }
    List<Annotation> annotations = new ArrayList<>();
    if (debug && method.parameters != null) annotations.add(methodParametersAnnotation(method.parameters));
    if ((method.access & ACC_DEPRECATED) != 0) {
      annotations.add(new ImmutableAnnotation(AnnotationVisibility.RUNTIME, DEPRECATED, Set.of()));
    }
    int flags = method.access & CLASS_FILE_FLAGS;
    if (method.name.equals("<init>") || method.name.equals("<clinit>")) {
      flags |= AccessFlags.CONSTRUCTOR.getValue();
    }
    boolean hasCode = (method.access & (ACC_ABSTRACT | ACC_NATIVE)) == 0;
    ImmutableMethodImplementation body =
        hasCode ? returnZeroBody(parameterTypes, isStatic, returnType) : null;
    return new ImmutableMethod(classType, method.name, parameters, returnType.getDescriptor(), flags,
                               Set.copyOf(annotations), Set.of(), body);
  }

  /**
   * The name of each parameter in the local variable table: the first row whose slot is the
   * parameter's (slot 0 is `this` in an instance method; long and double take two slots), or null.
   */
  static List<String> localVariableNames(MethodNode method, Type[] parameterTypes, boolean isStatic) {
    Map<Integer, String> firstNameOfSlot = new HashMap<>();
    if (method.localVariables != null) {
      for (LocalVariableNode row : method.localVariables) firstNameOfSlot.putIfAbsent(row.index, row.name);
    }
    List<String> names = new ArrayList<>(parameterTypes.length);
    int slot = isStatic ? 0 : 1;
    for (Type type : parameterTypes) {
      names.add(firstNameOfSlot.get(slot));
      slot += type.getSize();
    }
    return names;
  }

  /** The annotation by which DEX keeps a MethodParameters attribute: names (null where unnamed) and flags. */
  static ImmutableAnnotation methodParametersAnnotation(List<ParameterNode> parameters) {
    List<EncodedValue> names = new ArrayList<>(parameters.size());
    List<EncodedValue> flags = new ArrayList<>(parameters.size());
    for (ParameterNode parameter : parameters) {
      names.add(parameter.name == null ? ImmutableNullEncodedValue.INSTANCE
                                       : new ImmutableStringEncodedValue(parameter.name));
      flags.add(new ImmutableIntEncodedValue(parameter.access));
    }
    return new ImmutableAnnotation(
        AnnotationVisibility.SYSTEM, METHOD_PARAMETERS,
        List.of(new ImmutableAnnotationElement("names", new ImmutableArrayEncodedValue(names)),
                new ImmutableAnnotationElement("accessFlags", new ImmutableArrayEncodedValue(flags))));
  }

  /**
   * A body that returns nothing or zero of the return type, in v0 (v0 and v1 for long and double).
   * The parameters sit in the last registers, behind the two that the body uses.
   */
  static ImmutableMethodImplementation returnZeroBody(Type[] parameterTypes, boolean isStatic,
                                                      Type returnType) {
    int parameterWords = isStatic ? 0 : 1;
    for (Type type : parameterTypes) parameterWords += type.getSize();
    List<Instruction> code = switch (returnType.getSort()) {
      case Type.VOID -> List.of(new ImmutableInstruction10x(Opcode.RETURN_VOID));
      case Type.LONG, Type.DOUBLE -> List.of(new ImmutableInstruction21s(Opcode.CONST_WIDE_16, 0, 0),
                                             new ImmutableInstruction11x(Opcode.RETURN_WIDE, 0));
      case Type.OBJECT, Type.ARRAY -> List.of(new ImmutableInstruction11n(Opcode.CONST_4, 0, 0),
                                              new ImmutableInstruction11x(Opcode.RETURN_OBJECT, 0));
      default -> List.of(new ImmutableInstruction11n(Opcode.CONST_4, 0, 0),
                         new ImmutableInstruction11x(Opcode.RETURN, 0));
    };
    return new ImmutableMethodImplementation(parameterWords + 2, code, List.of(), List.of());
  }

  // ---- Writing -----------------------------------------------------------------------------------

  /**
   * Consecutive runs of classes (in name order) with at most maxMethods method definitions each; a
   * class with more methods than that gets a run of its own.
   */
  static List<List<ImmutableClassDef>> splitByMethodCount(List<ImmutableClassDef> classes, int maxMethods) {
    List<List<ImmutableClassDef>> parts = new ArrayList<>();
    List<ImmutableClassDef> current = new ArrayList<>();
    int methodsInCurrent = 0;
    for (ImmutableClassDef c : classes) {
      int methods = c.getMethods().size();
      if (!current.isEmpty() && methodsInCurrent + methods > maxMethods) {
        parts.add(current);
        current = new ArrayList<>();
        methodsInCurrent = 0;
      }
      current.add(c);
      methodsInCurrent += methods;
    }
    if (!current.isEmpty()) parts.add(current);
    return parts;
  }

  static byte[] writeDex(List<ImmutableClassDef> classes, Opcodes opcodes, Path output) throws IOException {
    DexPool pool = new DexPool(opcodes);
    for (ImmutableClassDef c : classes) pool.internClass(c);
    if (pool.hasOverflowed()) {
      throw new IOException("the classes do not fit into one DEX file (more than 65536 methods, fields or"
                            + " types); use --max-methods");
    }
    MemoryDataStore data = new MemoryDataStore();
    pool.writeTo(data);
    data.close();
    try {
      Files.write(output, data.getData());
    } catch (IOException e) {
      throw new IOException("cannot write " + output + ": " + reason(e), e);
    }
    return data.getData();
  }

  /** Removes classes.dex, classes2.dex, ... of an earlier run, which a run with fewer parts would leave. */
  private static void removeEarlierDexFiles(Path folder) throws IOException {
    try (DirectoryStream<Path> files = Files.newDirectoryStream(folder, "classes*.dex")) {
      for (Path file : files) {
        if (file.getFileName().toString().matches("classes[0-9]*\\.dex")) Files.delete(file);
      }
    }
  }
}
