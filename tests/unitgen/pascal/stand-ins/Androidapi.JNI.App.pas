unit Androidapi.JNI.App;

{ A stand-in for the RTL's unit of android.app: only the class that the Android test library uses, as
  the two interfaces and the import class that the real unit declares for it. The real JActivity
  derives from a subclass of JContext; here it derives from JContext itself. }

interface

uses
  Androidapi.JNIBridge,
  Androidapi.JNI.GraphicsContentViewText;

type
  JActivityClass = interface(JContextClass)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E31}']
  end;

  JActivity = interface(JContext)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E32}']
  end;

  TJActivity = class(TJavaGenericImport<JActivityClass, JActivity>) end;

implementation

end.
